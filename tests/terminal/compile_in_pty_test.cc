// Runs the real program with a pseudo-terminal as its controlling terminal
// and looks at every byte the terminal receives: the progress line rewritten
// in place with the cursor hidden, the cursor shown again however the run
// ends and while it is stopped with Ctrl-Z, an interrupt that works while
// the terminal is stopped with Ctrl-S, names and rules whose control
// characters the terminal is shown rather than obeys, and a terminal left
// alone when standard output goes elsewhere, but for a prompt whose answer
// is typed there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/expected_output.h"

namespace syllabra {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHideAtLineStart = "\r\x1b[?25l";
constexpr std::string_view kHide = "\x1b[?25l";
constexpr std::string_view kShow = "\x1b[?25h";
constexpr char kStopOutput = '\x13';   // Ctrl-S
constexpr char kStartOutput = '\x11';  // Ctrl-Q
constexpr std::string_view kProgressMark = "% complete.";
constexpr std::size_t kProgressField = 7;  // the blanks and digits before the mark
// A run that sends nothing for this long hangs; the test then fails instead
// of waiting for ever.
constexpr int kHangGuardMilliseconds = 20'000;

constexpr std::string_view kThreeRules = "(A)NODE=AE\r\n(PH)ONE=F OW N\r\n(A)B=SH\r\n";
// What a run on kThreeRules prints after the banner, as "src.exc out.exs".
constexpr std::string_view kThreeRulesReport =
    "\r\nCompiling SRC.EXC...\r\n"
    "     33% complete."
    "     66% complete."
    "    100% complete."
    "\r\n    Total RAM used: 23 bytes.\r\n"
    "    Writing object file to OUT.EXS.\r\n";
constexpr std::string_view kThreeRulesObject = "(A)NODEey;\r(PH)ONEeFhN;\r(A)Bed;\r\x1c";

std::string ThreeRulesObject() {
  std::string object(kThreeRulesObject);
  object += '\0';
  return object;
}

// A source of `count` rules of ten characters each, such as "(AB)D=AE N":
// 2001 of them fill the exception table and most of the text store.
std::string LongSource(int count) {
  constexpr std::string_view kLetters = "ABDEFGHIKLMNOPRSTUVWYZ";
  const auto n = static_cast<int>(kLetters.size());
  std::string source;
  for (int i = 0; i < count; ++i) {
    source += '(';
    source += kLetters[static_cast<std::size_t>(i / (n * n) % n)];
    source += kLetters[static_cast<std::size_t>(i / n % n)];
    source += ')';
    source += kLetters[static_cast<std::size_t>(i % n)];
    source += "=AE N\r\n";
  }
  return source;
}

// Where the program's standard output goes; the terminal is always its
// controlling terminal, standard input and standard error.
enum class Output {
  kTerminal,
  kFile,  // out.log in the run's directory
  kPipe,  // a pipe that the test reads only once the run is over
  kFull,  // /dev/full, where every write fails
};

// Variables a run is given, "NAME=value" each. Of LC_ALL, LC_CTYPE and
// LANG it has only those given, so that by default its terminal takes
// single bytes, whatever the environment that started the tests says.
using Variables = std::vector<std::string>;
const Variables kSingleByteLocale = {"LANG=C"};
constexpr char kUtf8Locale[] = "LANG=C.UTF-8";
constexpr char kNoColour[] = "NO_COLOR=1";

// The environment of this process with `given` in place of its own.
std::vector<std::string> EnvironmentWith(const Variables& given) {
  const auto replaced = [&given](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "LC_ALL" || name == "LC_CTYPE" || name == "LANG") return true;
    for (const std::string& variable : given) {
      if (variable.substr(0, variable.find('=')) == name) return true;
    }
    return false;
  };
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced(*entry)) entries.emplace_back(*entry);
  }
  entries.insert(entries.end(), given.begin(), given.end());
  return entries;
}

// How the program runs on its terminal.
enum class Session {
  kLeader,  // as the session leader, where Ctrl-Z cannot stop it
  kJob,     // as the foreground job of a shell-like parent, as typed at a shell
};

// The state letter of process `pid` ("R", "S", "T" for stopped ...).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// One cursor sequence on the terminal.
struct CursorMark {
  std::size_t position;
  bool shown;
};

std::vector<CursorMark> CursorMarks(std::string_view bytes) {
  std::vector<CursorMark> marks;
  for (std::size_t at = bytes.find("\x1b[?25"); at != std::string_view::npos;
       at = bytes.find("\x1b[?25", at + 1)) {
    if (at + 5 < bytes.size()) marks.push_back({at, bytes[at + 5] == 'h'});
  }
  return marks;
}

// Where each progress line begins: at the blanks before its figure.
std::vector<std::size_t> ProgressLineStarts(std::string_view bytes) {
  std::vector<std::size_t> starts;
  for (std::size_t at = bytes.find(kProgressMark); at != std::string_view::npos;
       at = bytes.find(kProgressMark, at + 1)) {
    starts.push_back(at >= kProgressField ? at - kProgressField : 0);
  }
  return starts;
}

// The bytes with the cursor work taken out: what a terminal that ignores
// control sequences would show, less the carriage returns of the rewrites.
std::string WithoutCursorWork(std::string_view bytes) {
  std::string plain;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.substr(at, kHideAtLineStart.size()) == kHideAtLineStart) {
      at += kHideAtLineStart.size();
    } else if (bytes.substr(at, kShow.size()) == kShow) {
      at += kShow.size();
    } else {
      plain += bytes[at++];
    }
  }
  return plain;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// The files that a run writes its object file through before it takes the
// object file's name.
std::vector<std::string> TemporaryObjectFiles(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".compile-")) names.push_back(name);
  }
  return names;
}

// One run of the program in a fresh pseudo-terminal.
class PtyRun {
 public:
  PtyRun(const fs::path& directory, const std::vector<std::string>& arguments, Output output,
         Session session = Session::kLeader, const Variables& variables = kSingleByteLocale) {
    // Everything the child needs is made before the fork: after it, the
    // child only calls what is safe there.
    std::vector<std::string> argv_text = {COMPILE_PROGRAM};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = EnvironmentWith(variables);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string directory_text = directory.string();
    const std::string log_text = (directory / "out.log").string();

    int pipe_fds[2] = {-1, -1};
    if (output == Output::kPipe) {
      if (::pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
      }
      pipe_fd_ = pipe_fds[0];
#ifdef F_SETPIPE_SZ
      // As small as the system allows, so that the run's buffered output
      // fills it long before the run ends.
      pipe_capacity_ = ::fcntl(pipe_fd_, F_SETPIPE_SZ, 4096);
#endif
    }

    int job_fds[2] = {-1, -1};
    if (session == Session::kJob && ::pipe(job_fds) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      return;
    }

    // Raw: the terminal passes bytes on unchanged, so the test sees exactly
    // what the program wrote ("\n" is not turned into "\r\n"). Ctrl-S and
    // Ctrl-Q still stop and restart its output.
    termios raw{};
    ::cfmakeraw(&raw);
    raw.c_iflag |= IXON;
    raw.c_cc[VSTOP] = kStopOutput;
    raw.c_cc[VSTART] = kStartOutput;
    pid_ = ::forkpty(&master_, nullptr, &raw, nullptr);
    if (pid_ < 0) {
      ADD_FAILURE() << "forkpty: " << std::strerror(errno);
      if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
      return;
    }
    if (pid_ == 0) {
      if (session == Session::kJob) BecomeJob(job_fds);
      if (::chdir(directory_text.c_str()) != 0) ::_exit(126);
      if (output == Output::kFile) {
        const int fd = ::open(log_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
        ::close(fd);
      } else if (output == Output::kFull) {
        const int fd = ::open("/dev/full", O_WRONLY);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
        ::close(fd);
      } else if (output == Output::kPipe) {
        if (::dup2(pipe_fds[1], STDOUT_FILENO) < 0) ::_exit(126);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
      }
      // Whatever started the tests (a shell without job control ignores
      // SIGINT in its background jobs) must not change how the run reacts.
      struct sigaction default_action {};
      default_action.sa_handler = SIG_DFL;
      for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        ::sigaction(s, &default_action, nullptr);
      }
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
    job_ = pid_;
    if (session == Session::kJob) {
      ::close(job_fds[1]);
      pid_t job = -1;
      if (::read(job_fds[0], &job, sizeof job) == static_cast<ssize_t>(sizeof job)) job_ = job;
      ::close(job_fds[0]);
    }
  }

  ~PtyRun() {
    KillJob();
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      int ignored = 0;
      ::waitpid(pid_, &ignored, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (pipe_fd_ >= 0) ::close(pipe_fd_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return job_; }
  int pipe_capacity() const { return pipe_capacity_; }
  const std::string& terminal() const { return terminal_; }

  // Reads from the terminal until `text` has arrived; false when the
  // terminal closed (or hung) before that.
  bool ReadUntil(std::string_view text) {
    while (terminal_.find(text) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    return true;
  }

  // Sends a signal to the program itself.
  void Signal(int signal_number) const { ::kill(job_, signal_number); }

  // Types bytes at the terminal.
  void Type(std::string_view bytes) const {
    [[maybe_unused]] const ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
  }

  // Reads from the terminal until nothing has come for `quiet_ms`.
  void ReadWhileBusy(int quiet_ms) {
    for (;;) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, quiet_ms) != 1 || !ReadSome()) return;
    }
  }

  // Waits until the program's state is `state` ('T' stopped), reading the
  // terminal meanwhile as a terminal emulator does; false if the program
  // ends or is not so within ten seconds.
  bool AwaitState(char state) {
    for (int i = 0; i < 1000; ++i) {
      const char now = ProcessState(job_);
      if (now == state) return true;
      if (now == '?' || now == 'Z') return false;  // it has ended
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 10) == 1) ReadSome();
    }
    return false;
  }

  // Waits, without reading the terminal, for the process to end; its wait
  // status, or -1 when it has not ended within ten seconds.
  int AwaitEnd() {
    for (int i = 0; i < 1000; ++i) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return status_;
      }
      ::usleep(10'000);
    }
    return -1;
  }

  // Reads the terminal until the program's side of it is closed, then waits
  // for the program to end; gives its wait status.
  int Finish() {
    while (ReadSome()) {
    }
    if (reaped_) return status_;
    if (hung_) {
      KillJob();
      ::kill(pid_, SIGKILL);
      ADD_FAILURE() << "the run sent nothing for " << kHangGuardMilliseconds
                    << " ms; the terminal got so far:\n"
                    << Printable(terminal_);
    }
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status_;
  }

  // The bytes the program wrote to the pipe; only once it has ended.
  std::string DrainPipe() {
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe_fd_, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

  static std::string Printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
      if (c == '\x1b') {
        text += "<ESC>";
      } else if (c == '\r') {
        text += "<CR>";
      } else if (c == '\n') {
        text += "<LF>\n";
      } else {
        text += c;
      }
    }
    return text;
  }

 private:
  // The program's own process, where it is not the one forkpty made: it
  // would outlive the shell-like parent that is killed.
  void KillJob() const {
    if (job_ > 0 && job_ != pid_) ::kill(job_, SIGKILL);
  }

  // One chunk from the terminal; false once it is closed.
  bool ReadSome() {
    if (master_ < 0 || hung_) return false;
    pollfd ready{master_, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&ready, 1, kHangGuardMilliseconds)) < 0 && errno == EINTR) {
    }
    if (polled == 0) {
      hung_ = true;
      return false;
    }
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) {
        terminal_.append(buffer, static_cast<std::size_t>(got));
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      return false;  // EIO: every descriptor of the other side is closed
    }
  }

  // In the child of forkpty, for a run as a job: forks the program's
  // process, which puts itself in a process group of its own in the
  // foreground, and stays behind as a shell would, ending with the
  // program's status (128 + the signal when a signal ended it).
  static void BecomeJob(const int job_fds[2]) {
    const pid_t job = ::fork();
    if (job < 0) ::_exit(126);
    if (job == 0) {
      ::close(job_fds[0]);
      ::close(job_fds[1]);
      ::setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);  // a background group may take the terminal
      ::tcsetpgrp(STDIN_FILENO, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      return;
    }
    ::setpgid(job, job);
    [[maybe_unused]] const ssize_t ignored = ::write(job_fds[1], &job, sizeof job);
    int status = 0;
    while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  pid_t pid_ = -1;
  pid_t job_ = -1;  // the program's own process
  int master_ = -1;
  int pipe_fd_ = -1;
  int pipe_capacity_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  bool hung_ = false;
  std::string terminal_;
};

class PosixPtyTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "compile-pty-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    directory_ = pattern;
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  // The checks every run that printed progress lines must pass, however it
  // ended: each progress line starts with the cursor moved to the line start
  // and hidden, and the last cursor sequence, after the last progress line,
  // shows the cursor.
  static void ExpectCursorWorkAroundProgress(const std::string& terminal, int progress_lines) {
    SCOPED_TRACE("terminal:\n" + PtyRun::Printable(terminal));
    const std::vector<std::size_t> starts = ProgressLineStarts(terminal);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(progress_lines));
    for (const std::size_t start : starts) {
      ASSERT_GE(start, kHideAtLineStart.size());
      EXPECT_EQ(terminal.substr(start - kHideAtLineStart.size(), kHideAtLineStart.size()),
                kHideAtLineStart)
          << "before the progress line at " << start;
    }
    const std::vector<CursorMark> marks = CursorMarks(terminal);
    ASSERT_FALSE(marks.empty());
    EXPECT_TRUE(marks.back().shown) << "the cursor is left hidden";
    EXPECT_GT(marks.back().position, starts.back());
  }

  fs::path directory_;
};

TEST_F(PosixPtyTest, ProgressLineIsRewrittenInPlaceAndCursorShownAtEnd) {
  WriteFile(directory_ / "src.exc", kThreeRules);
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kTerminal);
  ASSERT_TRUE(run.started());
  const int status = run.Finish();
  const std::string& terminal = run.terminal();
  SCOPED_TRACE("terminal:\n" + PtyRun::Printable(terminal));

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectCursorWorkAroundProgress(terminal, 3);
  // The cursor is hidden for the progress lines and at no other time.
  int hides = 0;
  for (const CursorMark& mark : CursorMarks(terminal)) hides += mark.shown ? 0 : 1;
  EXPECT_EQ(hides, 3);
  // Apart from the cursor work the terminal shows what a redirected run writes.
  EXPECT_EQ(WithoutCursorWork(terminal), Banner() + std::string(kThreeRulesReport));
  EXPECT_EQ(ReadFile(directory_ / "out.exs"), ThreeRulesObject());
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

// With standard output elsewhere, nothing at all reaches the terminal: no
// cursor work, and the output holds the progress lines one after another.
TEST_F(PosixPtyTest, RedirectedOutputLeavesTheTerminalAlone) {
  for (const Output output : {Output::kFile, Output::kPipe}) {
    SCOPED_TRACE(output == Output::kFile ? "file" : "pipe");
    WriteFile(directory_ / "src.exc", kThreeRules);
    PtyRun run(directory_, {"src.exc", "out.exs"}, output);
    ASSERT_TRUE(run.started());
    const int status = run.Finish();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log =
        output == Output::kFile ? ReadFile(directory_ / "out.log") : run.DrainPipe();
    EXPECT_EQ(log, Banner() + std::string(kThreeRulesReport)) << PtyRun::Printable(log);
    EXPECT_EQ(PtyRun::Printable(run.terminal()), "");
    EXPECT_EQ(ReadFile(directory_ / "out.exs"), ThreeRulesObject());
  }
}

TEST_F(PosixPtyTest, SyntaxErrorAfterProgressShowsCursorAgain) {
  WriteFile(directory_ / "src.exc", "(A)NODE=AE\r\n(PH)ONE=F OW N\r\n(A)B=TA\r\n");
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kTerminal);
  ASSERT_TRUE(run.started());
  const int status = run.Finish();
  const std::string& terminal = run.terminal();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  ExpectCursorWorkAroundProgress(terminal, 2);
  EXPECT_NE(WithoutCursorWork(terminal).find("     66% complete.\r\nINVALID SYNTAX\r\n"
                                             "\aException #3:  (A)B=TA\r\n"),
            std::string::npos)
      << PtyRun::Printable(terminal);
  EXPECT_FALSE(fs::exists(directory_ / "out.exs"));
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

TEST_F(PosixPtyTest, FatalErrorAfterProgressShowsCursorAgain) {
  ::unsetenv("NO_COLOR");  // the child inherits the environment
  WriteFile(directory_ / "src.exc", kThreeRules);
  // The object file cannot be created: its directory does not exist.
  PtyRun run(directory_, {"src.exc", "missing/out.exs"}, Output::kTerminal);
  ASSERT_TRUE(run.started());
  const int status = run.Finish();
  const std::string& terminal = run.terminal();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  ExpectCursorWorkAroundProgress(terminal, 3);
  EXPECT_TRUE(WithoutCursorWork(terminal).ends_with(
      "    100% complete.\r\n    Total RAM used: 23 bytes.\r\n"
      "    Writing object file to MISSING/OUT.EXS.\r\n"
      "\r\n\a ** Fatal error 76: Source file not found.\r\n"
      // Standard error is the terminal too: the diagnostic in gcc's colours.
      "\x1b[01m\x1b[Kcompile:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K "
      "cannot create object file 'missing/out.exs': No such file or directory\n"))
      << PtyRun::Printable(terminal);
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

// With the output in a file, the terminal receives the diagnostic alone and
// no cursor work: in gcc's colours, unless NO_COLOR has a value or the
// terminal says it takes no escape sequences, as gcc has it.
TEST_F(PosixPtyTest, TheDiagnosticOnTheTerminalIsInColourUnlessTurnedOff) {
  ::unsetenv("NO_COLOR");  // the child inherits the environment
  const std::string message =
      "cannot create object file 'missing/out.exs': No such file or directory\n";
  const std::string plain = "compile: error: " + message;
  const std::string coloured =
      "\x1b[01m\x1b[Kcompile:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K " + message;
  const struct {
    Variables variables;
    std::string diagnostic;
  } rows[] = {
      {kSingleByteLocale, coloured},  // the terminal of the tests' own environment
      {{"LANG=C", kNoColour}, plain},
      {{"LANG=C", "TERM=dumb"}, plain},
      {{"LANG=C", "TERM=xterm"}, coloured},
  };
  WriteFile(directory_ / "src.exc", kThreeRules);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.variables.back());
    PtyRun run(directory_, {"src.exc", "missing/out.exs"}, Output::kFile, Session::kLeader,
               row.variables);
    ASSERT_TRUE(run.started());
    const int status = run.Finish();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string log = ReadFile(directory_ / "out.log");
    EXPECT_TRUE(
        log.ends_with("    100% complete.\r\n    Total RAM used: 23 bytes.\r\n"
                      "    Writing object file to MISSING/OUT.EXS.\r\n"
                      "\r\n\a ** Fatal error 76: Source file not found.\r\n"))
        << PtyRun::Printable(log);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(PtyRun::Printable(run.terminal()), PtyRun::Printable(row.diagnostic));
    EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
  }
}

// Names and rules come from files: on the terminal their control characters
// are shown in caret or \x notation, never sent as they are; the program's
// own bell and line ends stay what they are.
TEST_F(PosixPtyTest, ControlCharactersOfNamesAndRulesAreShownNotObeyed) {
  ::unsetenv("NO_COLOR");
  const std::string source = "s\x1b]0;owned\x07.exc";
  WriteFile(directory_ / source, "(A)NODE=AE\r\n(A)B=TA\x1b[2J\x9b\r\n");
  PtyRun run(directory_, {source}, Output::kTerminal);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil("]: ")) << PtyRun::Printable(run.terminal());
  run.Type("\n");
  const int status = run.Finish();
  const std::string plain = WithoutCursorWork(run.terminal());

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(plain, Banner() + "Object file [s^[]0;owned^G.EXS]: " +
                       "\r\nCompiling S^[]0;OWNED^G.EXC...\r\n     50% complete." +
                       "\r\nINVALID SYNTAX\r\n\aException #2:  (A)B=TA^[[2J\\x9b\r\n" +
                       // Standard error is the terminal too: the same escapes, in colour.
                       "\x1b[01m\x1b[Ks^[]0;owned^G.exc:2:6:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:"
                       "\x1b[m\x1b[K \"TA\" is not a phoneme name\n(A)B=TA^[[2J\\x9b\n"
                       "     \x1b[01;32m\x1b[K^\x1b[m\x1b[K\n"
                       // The fix-it line, in gcc's green.
                       "     \x1b[32m\x1b[KT A\x1b[m\x1b[K\n"
                       "\x1b[01m\x1b[Ks^[]0;owned^G.exc:2:6:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote:"
                       "\x1b[m\x1b[K two letters written together are read as one phoneme name; "
                       "write \"T A\"\n")
      << PtyRun::Printable(plain);
}

// Standard output goes to a log, but the answer is typed at the terminal:
// the prompt shows there too, while the log gets its bytes unchanged.
TEST_F(PosixPtyTest, PromptShowsOnTheTerminalWhenOutputIsRedirected) {
  const std::string source = "s\x1b[1mrc.exc";
  WriteFile(directory_ / source, kThreeRules);
  PtyRun run(directory_, {source}, Output::kFile);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil("]: ")) << PtyRun::Printable(run.terminal());
  run.Type("out.exs\n");
  const int status = run.Finish();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(PtyRun::Printable(run.terminal()), "Object file [s^[[1mrc.EXS]: ");
  std::string report(kThreeRulesReport);
  report.replace(report.find("SRC.EXC"), 7, "S\x1b[1MRC.EXC");
  // No line end after the answer: the terminal moved to the next line.
  EXPECT_EQ(ReadFile(directory_ / "out.log"), Banner() + "Object file [s\x1b[1mrc.EXS]: " + report);
  EXPECT_EQ(ReadFile(directory_ / "OUT.EXS"), ThreeRulesObject());
}

// Standard output fails and standard error is the terminal: the report
// copied there is escaped for the terminal, as the diagnostic after it is,
// so a rule cannot set the terminal's title.
TEST_F(PosixPtyTest, ReportCopiedToTheTerminalIsEscapedForIt) {
  WriteFile(directory_ / "p.exc", "(Q\x1b]0;PWNED\x07)X=TA\r\n");
  PtyRun run(directory_, {"p.exc", "o.exs"}, Output::kFull, Session::kLeader,
             {"LANG=C", kNoColour});
  ASSERT_TRUE(run.started());
  const int status = run.Finish();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(PtyRun::Printable(run.terminal()),
            PtyRun::Printable("\r\nINVALID SYNTAX\r\n\aException #1:  (Q^[]0;PWNED^G)X=TA\r\n"
                              "p.exc:1:16: error: \"TA\" is not a phoneme name\n"
                              "(Q^[]0;PWNED^G)X=TA\n" +
                              std::string(17, ' ') + "^\n" + std::string(17, ' ') +
                              "T A\n"
                              "p.exc:1:16: note: two letters written together are read as one "
                              "phoneme name; write \"T A\"\n"
                              "\r\n\a ** Fatal error 61: Disk full.\r\n"
                              "compile: error: writing to standard output: No space left on "
                              "device\n"));
  EXPECT_FALSE(fs::exists(directory_ / "o.exs"));
}

// A listing on the terminal has the control characters of its names and
// rules escaped, line by line; redirected, it keeps every byte, so that it
// compiles back to the same object file.
TEST_F(PosixPtyTest, ListingIsEscapedOnTheTerminalAndWholeWhenRedirected) {
  const std::string name = "e\x1b[5mvil.exs";
  const auto listing = [](std::string_view shown_name, std::string_view shown_rule) {
    const std::string n(shown_name);
    return "; " + n +
           ": object file listed by compile --list\r\n; layout: plain\r\n"
           "; rules: 2\r\n; \"18G\" record (foreign characters): no\r\n"
           "; rebuild: compile " +
           n.substr(0, n.size() - 4) + ".exc " + n + "\r\n" + std::string(shown_rule) +
           "\r\n(A)NODE=AE\r\n";
  };
  for (const Output output : {Output::kTerminal, Output::kFile}) {
    SCOPED_TRACE(output == Output::kTerminal ? "terminal" : "file");
    std::string object = "(Q\x1b[5M)Xey;\r(A)NODEey;\r\x1c";
    object += '\0';
    WriteFile(directory_ / name, object);
    PtyRun run(directory_, {"--list", name}, output);
    ASSERT_TRUE(run.started());
    const int status = run.Finish();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (output == Output::kTerminal) {
      EXPECT_EQ(PtyRun::Printable(run.terminal()),
                PtyRun::Printable(listing("e^[[5mvil.exs", "(Q^[[5M)X=AE")));
    } else {
      EXPECT_EQ(PtyRun::Printable(run.terminal()), "");
      EXPECT_EQ(ReadFile(directory_ / "out.log"), listing(name, "(Q\x1b[5M)X=AE"));
    }
  }
}

// The formatter's names and texts come from files too: on the terminal
// they are escaped, line by line, in --check's names, --diff and the text
// of "-"; redirected, they keep every byte.
TEST_F(PosixPtyTest, FormatterOutputIsEscapedOnTheTerminalAndWholeWhenRedirected) {
  const std::string name = "e\x1b]0;title\x07.exc";
  const std::string shown_name = "e^[]0;title^G.exc";
  const std::string source = "; \x1b[2J\r\n(a)b=ae\r\n";
  const struct {
    std::vector<std::string> arguments;
    std::string on_terminal;
    std::string redirected;
  } rows[] = {
      {{"--format", "--check", name}, shown_name + "\n", name + "\n"},
      {{"--format", "--diff", name},
       "--- \"a/e\\033]0;title\\007.exc\"\n+++ \"b/e\\033]0;title\\007.exc\"\n@@ -1,2 +1,2 @@\n"
       " ; ^[[2J\r\n-(a)b=ae\r\n+(A)B=AE\r\n",
       "--- \"a/e\\033]0;title\\007.exc\"\n+++ \"b/e\\033]0;title\\007.exc\"\n@@ -1,2 +1,2 @@\n"
       " ; \x1b[2J\r\n-(a)b=ae\r\n+(A)B=AE\r\n"},
  };
  for (const auto& row : rows) {
    for (const Output output : {Output::kTerminal, Output::kFile}) {
      SCOPED_TRACE(row.arguments[1] + (output == Output::kTerminal ? " terminal" : " file"));
      WriteFile(directory_ / name, source);
      PtyRun run(directory_, row.arguments, output);
      ASSERT_TRUE(run.started());
      const int status = run.Finish();

      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
      if (output == Output::kTerminal) {
        EXPECT_EQ(PtyRun::Printable(run.terminal()), PtyRun::Printable(row.on_terminal));
      } else {
        EXPECT_EQ(PtyRun::Printable(run.terminal()), "");
        EXPECT_EQ(ReadFile(directory_ / "out.log"), row.redirected);
      }
    }
  }
}

// On a UTF-8 terminal a name shows as the characters it is, but for a C1
// control written in UTF-8 and bytes that are no UTF-8; on a terminal of
// single bytes, 128 to 159 are escaped one by one.
TEST_F(PosixPtyTest, NamesAreEscapedByTheCharactersOfTheTerminalsLocale) {
  const std::string slovar = "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c";
  const std::string slovar_single_byte =
      "\xd1\\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\\x80\xd1\\x8c";
  const struct {
    std::string source;
    Variables locale;
    std::string shown;  // the source name in the report's heading
  } rows[] = {
      {slovar + ".exc", {kUtf8Locale}, slovar + ".EXC"},
      {slovar + ".exc", {"LANG=C"}, slovar_single_byte + ".EXC"},
      {slovar + ".exc", {"LC_CTYPE=ru_RU.UTF-8", "LANG=C"}, slovar + ".EXC"},
      {slovar + ".exc", {"LC_ALL=C", "LANG=C.UTF-8"}, slovar_single_byte + ".EXC"},
      {"c\xc2\x9b"
       "2J.exc",
       {kUtf8Locale},
       "C\\xc2\\x9b2J.EXC"},
      {"c\xc2\x9b"
       "2J.exc",
       {"LANG=C"},
       "C\xc2\\x9b2J.EXC"},
      {"bad\xff\xd1.exc", {kUtf8Locale}, "BAD\\xff\\xd1.EXC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    WriteFile(directory_ / row.source, kThreeRules);
    PtyRun run(directory_, {row.source, "out.exs"}, Output::kTerminal, Session::kLeader,
               row.locale);
    ASSERT_TRUE(run.started());
    const int status = run.Finish();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string report(kThreeRulesReport);
    report.replace(report.find("SRC.EXC"), 7, row.shown);
    EXPECT_EQ(WithoutCursorWork(run.terminal()), Banner() + report)
        << PtyRun::Printable(run.terminal());
    fs::remove(directory_ / row.source);
  }
}

// Whatever the mode, standard error on the terminal shows names escaped by
// the terminal's characters, and every mode words a missing file alike.
TEST_F(PosixPtyTest, EveryModeEscapesStandardErrorForTheTerminal) {
  const std::string name = "\xd0\xb4\x1b[1m";  // "д", then ESC [1m
  const std::string shown = "\xd0\xb4^[[1m";
  const struct {
    std::vector<std::string> arguments;
    std::string diagnostic;
  } rows[] = {
      {{name + ".exc", "out.exs"},
       "compile: error: cannot open source file '" + shown + ".exc': No such file or directory\n"},
      {{"--check", name + ".exc"},
       "compile: error: cannot open source file '" + shown +
           ".exc': No such file or directory\n1 error in 1 file\n"},
      {{"--list", name + ".exs"},
       "compile: error: cannot open object file '" + shown + ".exs': No such file or directory\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.arguments.front());
    PtyRun run(directory_, row.arguments, Output::kFile, Session::kLeader,
               {kUtf8Locale, kNoColour});
    ASSERT_TRUE(run.started());
    const int status = run.Finish();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(PtyRun::Printable(run.terminal()), PtyRun::Printable(row.diagnostic));
  }
}

// Ctrl-Z while the cursor is hidden: the shell gets the terminal back with
// the cursor shown, and after "fg" the run hides it again and goes on. The
// stop may cut a progress line in two; the rest of it follows unchanged.
TEST_F(PosixPtyTest, CtrlZShowsTheCursorAndFgHidesItAgain) {
  WriteFile(directory_ / "src.exc", LongSource(2001));
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kTerminal, Session::kJob);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(kProgressMark)) << PtyRun::Printable(run.terminal());
  run.Signal(SIGTSTP);
  if (!run.AwaitState('T')) GTEST_SKIP() << "the run was over before Ctrl-Z";
  run.ReadWhileBusy(200);
  const std::string at_stop = run.terminal();
  const std::vector<CursorMark> marks = CursorMarks(at_stop);
  ASSERT_FALSE(marks.empty());
  EXPECT_TRUE(marks.back().shown) << PtyRun::Printable(at_stop);
  const bool stopped_in_progress = ProgressLineStarts(at_stop).size() < 2001 &&
                                   marks.back().position + kShow.size() == at_stop.size();
  RecordProperty("stopped_in_progress", stopped_in_progress ? "yes" : "no");

  run.Signal(SIGCONT);
  const int status = run.Finish();
  std::string terminal = run.terminal();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  if (stopped_in_progress) {
    // The first bytes after "fg" hide the cursor again.
    ASSERT_EQ(PtyRun::Printable(terminal.substr(at_stop.size(), kHide.size())),
              PtyRun::Printable(kHide));
    // Without the two, the terminal got what an uninterrupted run sends.
    terminal.erase(at_stop.size() - kShow.size(), kShow.size() + kHide.size());
  }
  ExpectCursorWorkAroundProgress(terminal, 2001);
  EXPECT_TRUE(fs::exists(directory_ / "out.exs"));
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

// Ctrl-Z at a prompt: the shell writes over the prompt and the terminal
// drops what was typed, so after "fg" the prompt is shown again, as
// readline does, where the answer is typed, and the answer typed then is
// taken. With the output redirected, the log gets the prompt once.
TEST_F(PosixPtyTest, FgAtAPromptShowsThePromptAgain) {
  WriteFile(directory_ / "src.exc", kThreeRules);
  const std::string prompt = "Object file [src.EXS]: ";
  for (const Output output : {Output::kTerminal, Output::kFile}) {
    SCOPED_TRACE(output == Output::kTerminal ? "on the terminal" : "redirected");
    PtyRun run(directory_, {"src.exc"}, output, Session::kJob);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ReadUntil(prompt)) << PtyRun::Printable(run.terminal());
    // Ctrl-Z comes while the run waits for the answer, as a user types it.
    ASSERT_TRUE(run.AwaitState('S')) << PtyRun::Printable(run.terminal());
    run.Signal(SIGTSTP);
    ASSERT_TRUE(run.AwaitState('T')) << PtyRun::Printable(run.terminal());
    const std::string at_stop = run.terminal();
    run.Signal(SIGCONT);
    ASSERT_TRUE(run.ReadUntil(at_stop + prompt)) << PtyRun::Printable(run.terminal());
    EXPECT_EQ(run.terminal().size(), at_stop.size() + prompt.size());
    run.Type("out.exs\n");
    const int status = run.Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(directory_ / "OUT.EXS"), ThreeRulesObject());
    if (output == Output::kFile) {
      EXPECT_EQ(PtyRun::Printable(run.terminal()), PtyRun::Printable(prompt + prompt));
      EXPECT_EQ(ReadFile(directory_ / "out.log"),
                Banner() + prompt + std::string(kThreeRulesReport));
    }
    fs::remove(directory_ / "OUT.EXS");
  }
}

// Ctrl-Z with the output redirected: the run stops and goes on as asked,
// and still nothing reaches the terminal.
TEST_F(PosixPtyTest, CtrlZWithRedirectedOutputLeavesTheTerminalAlone) {
  WriteFile(directory_ / "src.exc", LongSource(2001));
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kFile, Session::kJob);
  ASSERT_TRUE(run.started());
  run.Signal(SIGTSTP);
  const bool stopped = run.AwaitState('T');
  RecordProperty("stopped", stopped ? "yes" : "no");
  run.Signal(SIGCONT);
  const int status = run.Finish();

  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(PtyRun::Printable(run.terminal()), "");
  const std::string log = ReadFile(directory_ / "out.log");
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_EQ(ProgressLineStarts(log).size(), 2001U);
  EXPECT_TRUE(fs::exists(directory_ / "out.exs"));
}

// Ctrl-S stops the terminal while the run writes a progress line: the run
// waits, but an interrupt still ends it at once, although the cursor cannot
// be shown on the stopped terminal.
TEST_F(PosixPtyTest, InterruptWorksWhileTheTerminalIsStopped) {
  WriteFile(directory_ / "src.exc", LongSource(2001));
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kTerminal);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(kProgressMark)) << PtyRun::Printable(run.terminal());
  run.Type(std::string(1, kStopOutput));
  run.ReadWhileBusy(300);
  if (ProgressLineStarts(run.terminal()).size() == 2001) {
    GTEST_SKIP() << "the run was over before the terminal stopped";
  }
  run.Signal(SIGINT);
  const int status = run.AwaitEnd();
  run.Type(std::string(1, kStartOutput));
  ASSERT_NE(status, -1) << "the interrupt did not end the run on a stopped terminal";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_FALSE(fs::exists(directory_ / "out.exs"));
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

#ifdef __linux__
// One run for the test below, in a directory of its own under the build
// tree, where putting the object file on disk takes real time: false when
// the run was over before it could be stopped with its terminal.
bool InterruptWhileShowingTheCursor() {
  std::string pattern = std::string(COMPILE_PTY_SCRATCH) + "/pty-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return true;
  }
  const fs::path directory = pattern;
  struct Removed {
    fs::path path;
    ~Removed() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } removed{directory};
  WriteFile(directory / "src.exc", kThreeRules);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    ADD_FAILURE() << "inotify: " << std::strerror(errno);
    return true;
  }
  PtyRun run(directory, {"src.exc", "out.exs"}, Output::kTerminal);
  if (!run.started()) {
    ::close(watch);
    return true;
  }
  pollfd changed{watch, POLLIN, 0};
  const bool touched = ::poll(&changed, 1, kHangGuardMilliseconds) == 1;
  ::close(watch);
  EXPECT_TRUE(touched) << "the run made no object file";
  run.Signal(SIGSTOP);
  if (!run.AwaitState('T')) return false;
  run.Type(std::string(1, kStopOutput));
  ::usleep(100'000);  // for the terminal to take the Ctrl-S
  run.Signal(SIGCONT);
  ::usleep(300'000);  // for the run to come to the cursor
  const char state = ProcessState(run.pid());
  if (state == '?' || state == 'Z') return false;

  run.Signal(SIGINT);
  const int status = run.AwaitEnd();
  run.Type(std::string(1, kStartOutput));
  EXPECT_NE(status, -1) << "the interrupt did not end the run on a stopped terminal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_TRUE(TemporaryObjectFiles(directory).empty());
  return true;
}

// The last thing a run does on the terminal is to show the cursor again.
// With the terminal stopped by Ctrl-S just then, the run waits there, but
// an interrupt still ends it at once. The run is stopped when it first
// touches its directory for the object file, which is after its report
// stands on the terminal; the terminal is stopped meanwhile.
TEST_F(PosixPtyTest, InterruptWorksWhileTheCursorIsShownOnAStoppedTerminal) {
  int attempts = 0;
  bool tried = false;
  while (!tried && attempts < 50) {
    ++attempts;
    tried = InterruptWhileShowingTheCursor();
  }
  RecordProperty("attempts", attempts);
  if (!tried) GTEST_SKIP() << "every run was over before it could be stopped";
}
#endif

class PosixPtySignalTest : public PosixPtyTest, public testing::WithParamInterface<int> {};

// The signal may come while the run compiles, while it writes the object
// file or after it has ended. Whichever it is, the cursor is visible
// afterwards and no temporary file is left.
TEST_P(PosixPtySignalTest, SignalDuringTerminalRunLeavesCursorShownAndNoTemporary) {
  WriteFile(directory_ / "src.exc", LongSource(2001));
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kTerminal);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.ReadUntil(kProgressMark)) << PtyRun::Printable(run.terminal());
  run.Signal(GetParam());
  const int status = run.Finish();

  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), GetParam());
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(directory_ / "out.exs"));
  }
  const std::vector<CursorMark> marks = CursorMarks(run.terminal());
  ASSERT_FALSE(marks.empty());
  EXPECT_TRUE(marks.back().shown) << PtyRun::Printable(run.terminal());
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

INSTANTIATE_TEST_SUITE_P(PosixPty, PosixPtySignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

}  // namespace
}  // namespace syllabra
