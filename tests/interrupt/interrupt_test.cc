// The real program interrupted while it writes the object file. The host
// writes the new object to a new file beside the target, syncs it and
// renames it over the target; a signal that ends the process before the
// rename must leave the old object as it was and no temporary. Where the
// file system has unnamed files, the new file has a name (".compile-PID-N")
// only for the instant before the rename, with signals held back; where it
// has none, it is ".compile-XXXXXX" while it is written.
//
// Each attempt watches the directory with inotify, stops the process the
// moment the temporary appears (with SIGSTOP, or with SIGTSTP as Ctrl-Z
// does, which the program handles itself before it stops), looks where it stands (is the temporary
// still there, does it hold signals back?), then sends the signal and lets
// it go on. Stopped while writing, it must die and leave the old object;
// stopped while it holds signals back around making or renaming the
// temporary, it dies with the old or the new object whole; had it renamed
// already (it won the race), the new object must be complete.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace syllabra {
namespace {

constexpr int kRules = 1500;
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

// The compiler in `directory` with standard input and output on /dev/null,
// so that it has no terminal to write to, in a process group of its own
// whose parent, the test, is in another one: Ctrl-Z can stop it, as it
// stops a job of a shell. The tidy-up signals are at their default
// handling. Killed and reaped if the test leaves before it has ended.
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
      Wait(0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // waitpid with `options`; the status, and whether the process has ended.
  int Wait(int options) {
    int status = 0;
    pid_t got = -1;
    do {
      got = ::waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    if (got == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Waits for a ".compile-" file to be created in the watched directory.
bool WaitForTemporary(int inotify_fd) {
  alignas(inotify_event) std::array<char, 4096> buffer{};
  for (;;) {
    pollfd ready{inotify_fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 30'000);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t got = ::read(inotify_fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t offset = 0; offset < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
      if (event->len > 0 && std::strncmp(event->name, ".compile-", 9) == 0) return true;
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// What a file holds, in words for the report of a failure.
std::string Describe(const std::string& bytes) {
  if (bytes == kOldObject) return "the old object";
  if (bytes == NewObject()) return "the new object";
  return std::to_string(bytes.size()) + " other bytes";
}

// Whether the stopped process `pid` holds `signal_number` back: the host
// does so while it makes its temporary file and while it renames it.
bool HoldsBack(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      return ((mask >> (signal_number - 1)) & 1U) != 0;
    }
  }
  return false;
}

// Where the process was when it was stopped.
enum class Stopped {
  kWriting,   // the temporary file stood there and the signal could come
  kHeldBack,  // it was making or renaming the temporary, signals held back
  kRenamedOrEnded,
};

Stopped InterruptOnce(int stop_signal, int signal_number) {
  ScratchDirectory scratch;
  const std::string& directory = scratch.path();
  EXPECT_FALSE(directory.empty()) << std::strerror(errno);
  if (directory.empty()) return Stopped::kRenamedOrEnded;
  WriteFile(directory + "/medical.exc", Source());
  WriteFile(directory + "/medical.exs", kOldObject);

  const int inotify_fd = ::inotify_init1(IN_CLOEXEC);
  EXPECT_GE(inotify_fd, 0) << std::strerror(errno);
  if (inotify_fd < 0) return Stopped::kRenamedOrEnded;
  EXPECT_GE(::inotify_add_watch(inotify_fd, directory.c_str(), IN_CREATE), 0);

  Child child(directory);
  EXPECT_GT(child.pid(), 0);
  if (child.pid() <= 0) {
    ::close(inotify_fd);
    return Stopped::kRenamedOrEnded;
  }
  const bool created = WaitForTemporary(inotify_fd);
  ::close(inotify_fd);
  EXPECT_TRUE(created) << "no temporary object file appeared";
  ::kill(child.pid(), stop_signal);
  int status = child.Wait(WUNTRACED);
  Stopped stopped = Stopped::kRenamedOrEnded;
  if (WIFSTOPPED(status)) {
    // Stopped: nothing changes in the directory until it goes on.
    if (HoldsBack(child.pid(), signal_number)) {
      stopped = Stopped::kHeldBack;
    } else if (!Temporaries(directory).empty()) {
      stopped = Stopped::kWriting;
    }
    ::kill(child.pid(), signal_number);
    ::kill(child.pid(), SIGCONT);
    status = child.Wait(0);
  }

  EXPECT_EQ(Temporaries(directory), std::vector<std::string>{}) << "a temporary is left";
  const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
  const std::string object = Describe(ReadFile(directory + "/medical.exs"));
  switch (stopped) {
    case Stopped::kWriting:
      EXPECT_TRUE(killed) << "status " << status;
      EXPECT_EQ(object, "the old object");
      break;
    case Stopped::kHeldBack:
      // The signal comes once the temporary is made (and is then removed)
      // or once it has taken the old object's place.
      EXPECT_TRUE(killed) << "status " << status;
      EXPECT_TRUE(object == "the old object" || object == "the new object") << object;
      break;
    case Stopped::kRenamedOrEnded:
      // It had renamed already: it completed, or died after the rename.
      EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
      EXPECT_EQ(object, "the new object");
      break;
  }
  EXPECT_EQ(Describe(ReadFile(directory + "/medical.exc")), Describe(Source()));
  return stopped;
}

TEST(Interrupt, ASignalWhileTheObjectIsWrittenLeavesTheOldObjectAndNoTemporary) {
  // Attempts go on until a few of each kind of stop came while the
  // temporary was being written; each takes some milliseconds.
  constexpr int kMaxAttempts = 100;
  constexpr int kWanted = 2;
  int stopped_before_rename = 0;  // by SIGSTOP
  int ctrl_z_before_rename = 0;   // by SIGTSTP
  int held_back = 0;
  int attempts = 0;
  for (int i = 0; i < kMaxAttempts && !HasFailure() &&
                  (stopped_before_rename < kWanted || ctrl_z_before_rename < kWanted);
       ++i) {
    ++attempts;
    const int signal_number = i % 2 == 0 ? SIGTERM : SIGINT;
    const int stop_signal = i / 2 % 2 == 0 ? SIGSTOP : SIGTSTP;
    SCOPED_TRACE("attempt " + std::to_string(i) + " stopped by " + std::to_string(stop_signal) +
                 ", then signal " + std::to_string(signal_number));
    const Stopped stopped = InterruptOnce(stop_signal, signal_number);
    if (stopped == Stopped::kWriting)
      ++(stop_signal == SIGSTOP ? stopped_before_rename : ctrl_z_before_rename);
    if (stopped == Stopped::kHeldBack) ++held_back;
  }
  RecordProperty("attempts", attempts);
  RecordProperty("stopped_before_rename", stopped_before_rename);
  RecordProperty("ctrl_z_before_rename", ctrl_z_before_rename);
  RecordProperty("held_back", held_back);
  // With unnamed new files the name appears only with signals held back,
  // so those stops are the ones that try an interruption.
  if (!HasFailure() && stopped_before_rename + ctrl_z_before_rename + held_back == 0) {
    GTEST_SKIP() << "the program was never stopped while it wrote its object file, so no "
                    "interruption of the writing was tried";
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
    const int status = child.Wait(0);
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
    const int status = child.Wait(0);
    if (WIFSIGNALED(status)) ++killed;
    const std::vector<std::string> temporaries = Temporaries(directory);
    EXPECT_LE(temporaries.size(), 1u) << "a temporary outlived the next run";
    left += static_cast<int>(temporaries.size());
    const std::string object = Describe(ReadFile(directory + "/medical.exs"));
    EXPECT_TRUE(object == "the old object" || object == "the new object") << object;
    EXPECT_EQ(Describe(ReadFile(directory + "/medical.exc")), Describe(Source()));
  }
  Child last(directory);
  last.Wait(0);
  EXPECT_EQ(Temporaries(directory), std::vector<std::string>{});
  RecordProperty("killed", killed);
  RecordProperty("left_until_the_next_run", left);
}

}  // namespace
}  // namespace syllabra
