// Runs the real program with a pseudo-terminal as its controlling terminal
// and looks at every byte the terminal receives: the progress line rewritten
// in place with the cursor hidden, the cursor shown again however the run
// ends, and standard output left free of cursor work when it is redirected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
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

#include "driver/banner.h"

namespace syllabra {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHideAtLineStart = "\r\x1b[?25l";
constexpr std::string_view kShow = "\x1b[?25h";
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
};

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
  PtyRun(const fs::path& directory, const std::vector<std::string>& arguments, Output output) {
    // Everything the child needs is made before the fork: after it, the
    // child only calls what is safe there.
    std::vector<std::string> argv_text = {COMPILE_PROGRAM};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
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

    // Raw: the terminal passes bytes on unchanged, so the test sees exactly
    // what the program wrote ("\n" is not turned into "\r\n").
    termios raw{};
    ::cfmakeraw(&raw);
    pid_ = ::forkpty(&master_, nullptr, &raw, nullptr);
    if (pid_ < 0) {
      ADD_FAILURE() << "forkpty: " << std::strerror(errno);
      if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
      return;
    }
    if (pid_ == 0) {
      if (::chdir(directory_text.c_str()) != 0) ::_exit(126);
      if (output == Output::kFile) {
        const int fd = ::open(log_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  }

  ~PtyRun() {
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

  void Signal(int signal_number) const { ::kill(pid_, signal_number); }

  // Reads the terminal until the program's side of it is closed, then waits
  // for the program to end; gives its wait status.
  int Finish() {
    while (ReadSome()) {
    }
    if (hung_) {
      ::kill(pid_, SIGKILL);
      ADD_FAILURE() << "the run sent nothing for " << kHangGuardMilliseconds
                    << " ms; the terminal got so far:\n"
                    << Printable(terminal_);
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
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

  pid_t pid_ = -1;
  int master_ = -1;
  int pipe_fd_ = -1;
  int pipe_capacity_ = -1;
  bool reaped_ = false;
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
  EXPECT_EQ(WithoutCursorWork(terminal), std::string(kBanner) + std::string(kThreeRulesReport));
  EXPECT_EQ(ReadFile(directory_ / "out.exs"), ThreeRulesObject());
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

TEST_F(PosixPtyTest, RedirectedOutputHasNoCursorWorkWhileTerminalGetsIt) {
  WriteFile(directory_ / "src.exc", kThreeRules);
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kFile);
  ASSERT_TRUE(run.started());
  const int status = run.Finish();

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string log = ReadFile(directory_ / "out.log");
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << PtyRun::Printable(log);
  // The progress lines stand one after the other on one line.
  EXPECT_EQ(log, std::string(kBanner) + std::string(kThreeRulesReport));
  // The terminal gets the cursor work and nothing else; with nothing else
  // written to it, the cursor is hidden in column 1 once for all rules.
  EXPECT_EQ(PtyRun::Printable(run.terminal()),
            PtyRun::Printable(std::string(kHideAtLineStart) + std::string(kShow)));
  EXPECT_EQ(ReadFile(directory_ / "out.exs"), ThreeRulesObject());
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
  PtyRun run(directory_, {"src.exc", "missing/out.exs"}, Output::kFile);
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
  // Standard error is the terminal: the diagnostic comes in gcc's colours.
  EXPECT_EQ(
      PtyRun::Printable(run.terminal()),
      PtyRun::Printable(std::string(kHideAtLineStart) +
                        "\x1b[01m\x1b[Kcompile:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K "
                        "cannot create object file 'missing/out.exs': No such file or "
                        "directory\n" +
                        std::string(kShow)));
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

// NO_COLOR with a value turns the colours off, on a terminal too.
TEST_F(PosixPtyTest, NoColorKeepsTheDiagnosticPlain) {
  ::setenv("NO_COLOR", "1", 1);
  WriteFile(directory_ / "src.exc", kThreeRules);
  PtyRun run(directory_, {"src.exc", "missing/out.exs"}, Output::kFile);
  ASSERT_TRUE(run.started());
  const int status = run.Finish();
  ::unsetenv("NO_COLOR");

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(PtyRun::Printable(run.terminal()),
            PtyRun::Printable(std::string(kHideAtLineStart) +
                              "compile: error: cannot create object file 'missing/out.exs': No "
                              "such file or directory\n" +
                              std::string(kShow)));
}

class PosixPtySignalTest : public PosixPtyTest, public testing::WithParamInterface<int> {};

// Redirected output is held back until the compile loop is over and then
// written at once. Into a pipe that nobody reads, that write cannot finish,
// so the run is sure to be stopped with the cursor hidden and the signal
// never comes too late.
TEST_P(PosixPtySignalTest, SignalWithCursorHiddenShowsItAgain) {
  WriteFile(directory_ / "src.exc", LongSource(2001));
  PtyRun run(directory_, {"src.exc", "out.exs"}, Output::kPipe);
  ASSERT_TRUE(run.started());
  // 2001 progress lines are far more than the pipe holds.
  if (run.pipe_capacity() < 0 || run.pipe_capacity() > 2001 * 18 / 2) {
    GTEST_SKIP() << "the pipe cannot be made small enough to hold the run back";
  }
  ASSERT_TRUE(run.ReadUntil(kHideAtLineStart)) << PtyRun::Printable(run.terminal());
  run.Signal(GetParam());
  const int status = run.Finish();
  EXPECT_EQ(run.DrainPipe().find('\x1b'), std::string::npos);

  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  const std::vector<CursorMark> marks = CursorMarks(run.terminal());
  ASSERT_FALSE(marks.empty());
  EXPECT_TRUE(marks.back().shown) << PtyRun::Printable(run.terminal());
  EXPECT_FALSE(fs::exists(directory_ / "out.exs"));
  EXPECT_TRUE(TemporaryObjectFiles(directory_).empty());
}

// On the terminal nothing holds the run back: the signal may come while it
// compiles, while it writes the object file or after it has ended. Whichever
// it is, the cursor is visible afterwards and no temporary file is left.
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
