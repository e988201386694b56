// The real program interrupted while it writes the object file. The host
// writes the new object to a new file beside the target, syncs it and
// renames it over the target; a signal that ends the process before the
// rename must leave the old object as it was and no temporary. Where the
// file system has unnamed files, the new file has a name (".compile-PID-N")
// only for the instant before the rename, with signals held back; where it
// has none, it is ".compile-PID-N" while it is written.
//
// The signals come at the calls themselves: strace sends each one as the
// run enters one call of the object's write, on either kind of file
// system (one without unnamed files is made by failing that call), so
// every row is the same on every run. A signal held back waits for the
// call, and the run ends by it all the same; Ctrl-Z stops the run there
// (the program handles it before it stops) and a signal ends it stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_output.h"
#include "support/spawned.h"

namespace syllabra {
namespace {

constexpr int kRules = 1500;

// Longer than any run here takes: a run still going then is killed, and
// the test fails rather than hangs.
constexpr std::chrono::seconds kLongestRun{60};

const std::string kOldObject = std::string("(OLD)OBJECTey;\r\x1c\0", 17);

std::string Source() {
  std::string source = "; many words\r\n";
  for (int i = 0; i < kRules; ++i) source += "(A)NODE=AE\r\n";
  return source;
}

std::string NewObject() {
  std::string object;
  for (int i = 0; i < kRules; ++i) object += "(A)NODEey;\r";
  return object + std::string("\x1c\0", 2);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Temporaries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".compile-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A directory of its own under the build tree, on a disk file system where
// syncing the object file takes real time; removed with its content.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = std::string(COMPILE_INTERRUPT_SCRATCH) + "/interrupt-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The compiler in `directory` with standard input, output and error on
// /dev/null, so that it has no terminal to write to and holds none of the
// test's own pipes, in a process group of its own. The tidy-up signals are
// at their default handling. Killed and reaped if the test leaves before
// it has ended.
class Child {
 public:
  explicit Child(const std::string& directory) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) ::_exit(126);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::setpgid(0, 0);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const char* program = COMPILE_PROGRAM;
    ::execl(program, program, "medical.exc", "medical.exs", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Its wait status once it has ended; killed, with its group, if it is
  // still going after kLongestRun.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    int status = 0;
    for (;;) {
      const pid_t got = ::waitpid(pid_, &status, WNOHANG);
      if (got == pid_ || (got < 0 && errno != EINTR)) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// What a file holds, in words for the report of a failure.
std::string Describe(const std::string& bytes) {
  if (bytes == kOldObject) return "the old object";
  if (bytes == NewObject()) return "the new object";
  return std::to_string(bytes.size()) + " other bytes";
}

// The calls of the object's write, traced in every run so that each can
// be injected into.
const std::string kWriteCalls = "openat,flock,pwrite64,fsync,linkat,renameat2,renameat,unlinkat";

// What a run on Source() prints: every line of the report comes before the
// object file is written. Each "(A)NODEey;" takes 8 bytes.
std::string ExpectedReport() {
  return Banner() + Report({"MEDICAL.EXC", ProgressLinesFor(kRules), 8 * kRules, "MEDICAL.EXS"});
}

// Which call of its name, counted from the run's start, is the first one
// at or after the making of the new file (the open with O_TMPFILE, also
// where it is refused); 0 where the write makes none.
int Ordinal(const std::vector<std::string>& calls, const std::string& call) {
  int count = 0;
  bool writing = false;
  for (const std::string& line : calls) {
    writing = writing || line.find("O_TMPFILE") != std::string::npos;
    if (line.find(" " + call + "(") == std::string::npos) continue;
    ++count;
    if (writing) return count;
  }
  return 0;
}

// Where the signal comes, and what the run leaves.
struct Row {
  const char* name;
  bool unnamed_refused;  // as on a file system without unnamed files
  const char* call;
  int signal_number;
  bool ctrl_z_first;  // stopped there by Ctrl-Z, the signal sent while it is stopped
  bool renamed;       // the new object had taken the name: it stays
};

class InterruptedWrite {
 public:
  InterruptedWrite() {
    WriteFile(directory() + "/medical.exc", Source());
    WriteFile(directory() + "/medical.exs", kOldObject);
  }

  const std::string& directory() const { return scratch_.path(); }

  std::string Read(const std::string& name) const { return ReadFile(directory() + "/" + name); }

  // The traced calls of an uninterrupted run, one line each, and its wait status.
  std::vector<std::string> Calls(const std::vector<std::string>& injections, int& status) {
    Spawned run(directory(), Words("calls.txt", injections), "", "");
    status = run.Wait(kLongestRun);
    std::ifstream in(directory() + "/calls.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    WriteFile(directory() + "/medical.exs", kOldObject);
    return lines;
  }

  // The run with a signal sent at the `when`-th call of `row.call`; its
  // wait status.
  int Interrupt(const Row& row, int when, int refused_when) {
    std::vector<std::string> injections;
    const bool at_refusal = row.unnamed_refused && std::string(row.call) == "openat";
    if (row.unnamed_refused && !at_refusal) {
      injections.push_back("inject=openat:error=EOPNOTSUPP:when=" + std::to_string(refused_when));
    }
    const int sent = row.ctrl_z_first ? SIGTSTP : row.signal_number;
    injections.push_back("inject=" + std::string(row.call) +
                         (at_refusal ? ":error=EOPNOTSUPP" : "") +
                         ":signal=" + std::to_string(sent) + ":when=" + std::to_string(when));
    if (row.ctrl_z_first) injections.push_back("signal=SIGTSTP");
    Spawned run(directory(), Words(row.ctrl_z_first ? "stops.txt" : "/dev/null", injections),
                "out.txt", "err.txt");
    if (row.ctrl_z_first) {
      const pid_t stopped = StoppedRun();
      EXPECT_GT(stopped, 0) << "the run never stopped";
      if (stopped > 0) {
        ::kill(stopped, row.signal_number);
        ::kill(stopped, SIGCONT);
      }
    }
    return run.Wait(kLongestRun);
  }

 private:
  std::vector<std::string> Words(const std::string& output,
                                 const std::vector<std::string>& injections) const {
    // A leak check at the end of a sanitized run cannot stop the run's
    // threads while strace traces them, and would end it with status 1.
    const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
    const std::string no_leak_check =
        std::string(sanitizer_options == nullptr ? "" : sanitizer_options) + ":detect_leaks=0";
    std::vector<std::string> words = {"strace", "-f",
                                      "-o",     output,
                                      "-E",     "ASAN_OPTIONS=" + no_leak_check,
                                      "-e",     "trace=" + kWriteCalls};
    for (const std::string& injection : injections) words.insert(words.end(), {"-e", injection});
    words.insert(words.end(), {"--", COMPILE_PROGRAM, "medical.exc", "medical.exs"});
    return words;
  }

  // The run that strace saw stopped by Ctrl-Z, once it is; 0 if it never is.
  pid_t StoppedRun() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(directory() + "/stops.txt");
      for (std::string line; std::getline(in, line);) {
        if (line.find("--- stopped by SIGTSTP ---") != std::string::npos) {
          return static_cast<pid_t>(std::stol(line));
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
  }

  ScratchDirectory scratch_;
};

TEST(Interrupt, ASignalWhileTheObjectIsWrittenLeavesTheOldObjectAndNoTemporary) {
  if (!StraceInjects()) GTEST_SKIP() << "strace cannot trace here";
  const Row rows[] = {
      {"making the unnamed file", false, "openat", SIGTERM, false, false},
      {"writing the unnamed file", false, "pwrite64", SIGTERM, false, false},
      {"syncing the unnamed file", false, "fsync", SIGINT, false, false},
      {"naming it, signals held", false, "linkat", SIGHUP, false, false},
      {"exchanging it with the old object, signals held", false, "renameat2", SIGTERM, false, true},
      {"removing the old object's name", false, "unlinkat", SIGINT, false, true},
      {"stopped by Ctrl-Z while writing the unnamed file", false, "pwrite64", SIGTERM, true, false},
      {"finding no unnamed files", true, "openat", SIGTERM, false, false},
      {"locking the named file, made with signals held", true, "flock", SIGHUP, false, false},
      {"writing the named file", true, "pwrite64", SIGTERM, false, false},
      {"syncing the named file", true, "fsync", SIGINT, false, false},
      {"exchanging the named file, signals held", true, "renameat2", SIGHUP, false, true},
      {"removing the old object's name after the named file", true, "unlinkat", SIGTERM, false,
       true},
      {"stopped by Ctrl-Z while writing the named file", true, "pwrite64", SIGINT, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InterruptedWrite run;
    // Where each call stands is read off a run that is not interrupted.
    int status = 0;
    const std::vector<std::string> unnamed = run.Calls({}, status);
    ASSERT_EQ(ShellStatus(status), 0) << run.Read("calls.txt");
    const int refused_when = Ordinal(unnamed, "openat");
    ASSERT_GT(refused_when, 0) << "the run made no unnamed file";
    const std::vector<std::string> calls =
        row.unnamed_refused
            ? run.Calls({"inject=openat:error=EOPNOTSUPP:when=" + std::to_string(refused_when)},
                        status)
            : unnamed;
    ASSERT_EQ(ShellStatus(status), 0);
    const int when = Ordinal(calls, row.call);
    ASSERT_GT(when, 0) << "the write makes no " << row.call << ":\n" << run.Read("calls.txt");

    status = run.Interrupt(row, when, refused_when);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal_number)
        << "status " << status << ", " << run.Read("err.txt");
    EXPECT_EQ(Describe(run.Read("medical.exs")), row.renamed ? "the new object" : "the old object");
    EXPECT_EQ(Temporaries(run.directory()), std::vector<std::string>{}) << "a temporary is left";
    EXPECT_EQ(run.Read("out.txt"), ExpectedReport());
    EXPECT_EQ(run.Read("err.txt"), "");
    EXPECT_EQ(Describe(run.Read("medical.exc")), Describe(Source()));
  }
}

// A run killed at any moment leaves the old object or the new one, whole.
// Its new file has no name until it is complete; it is named only for the
// instant before the rename, and a name that a kill left there is removed by
// the next run in the directory, so no more than one ever stands.
TEST(Interrupt, AKillAtAnyMomentLeavesAWholeObjectAndNoTemporaryAfterTheNextRun) {
  ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  ASSERT_FALSE(directory.empty());
  WriteFile(directory + "/medical.exc", Source());
  // How long a whole run takes here, so that the kills fall all over it.
  WriteFile(directory + "/medical.exs", kOldObject);
  const auto start = std::chrono::steady_clock::now();
  {
    Child child(directory);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  const auto run_time = std::chrono::steady_clock::now() - start;
  std::mt19937 random(12345);
  std::uniform_int_distribution<long long> delay(0, run_time.count() + run_time.count() / 4);
  constexpr int kKills = 300;
  int killed = 0;
  int left = 0;
  for (int i = 0; i < kKills && !HasFailure(); ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    WriteFile(directory + "/medical.exs", kOldObject);
    Child child(directory);
    std::this_thread::sleep_for(std::chrono::nanoseconds(delay(random)));
    ::kill(child.pid(), SIGKILL);
    const int status = child.Wait();
    if (WIFSIGNALED(status)) ++killed;
    const std::vector<std::string> temporaries = Temporaries(directory);
    EXPECT_LE(temporaries.size(), 1u) << "a temporary outlived the next run";
    left += static_cast<int>(temporaries.size());
    const std::string object = Describe(ReadFile(directory + "/medical.exs"));
    EXPECT_TRUE(object == "the old object" || object == "the new object") << object;
    EXPECT_EQ(Describe(ReadFile(directory + "/medical.exc")), Describe(Source()));
  }
  Child last(directory);
  last.Wait();
  EXPECT_EQ(Temporaries(directory), std::vector<std::string>{});
  RecordProperty("killed", killed);
  RecordProperty("left_until_the_next_run", left);
}

}  // namespace
}  // namespace syllabra
