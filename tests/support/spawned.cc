/*
 * Starts a program in its own process group, waits for it with a time limit, and looks up
 * processes through /proc. The constructor forks and redirects, Wait polls and may kill the group,
 * and the destructor kills what is left and reaps the process if Wait did not. Wait gives a raw
 * wait status, which ShellStatus turns into a shell's number.
 */
#include "support/spawned.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace syllabra {

namespace {

// O_CLOEXEC closes these descriptors when the program starts; the copies made by dup2 do not
// inherit the flag and stay open.
int OpenFor(const std::filesystem::path& directory, const std::string& name, int flags) {
  const std::string path = name.empty() ? "/dev/null" : (directory / name).string();
  return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

}  // namespace

Spawned::Spawned(const std::filesystem::path& directory, const std::vector<std::string>& words,
                 const std::string& out, const std::string& err) {
  // The argument pointers lead into this copy, made before the fork so that the child need not
  // allocate.
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int in_fd = OpenFor(directory, "", O_RDONLY);
  const int out_fd = OpenFor(directory, out, O_WRONLY | O_CREAT | O_TRUNC);
  const int err_fd = OpenFor(directory, err, O_WRONLY | O_CREAT | O_TRUNC);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    // A failed setup ends the child with 126 and a failed exec with 127, as in a shell. _exit
    // leaves the test's buffered output and exit handlers alone.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(directory.c_str()) != 0 ||
        ::dup2(in_fd, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
        ::dup2(err_fd, STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // Set from both sides, so that the group exists before either goes on.
  if (pid_ > 0) ::setpgid(pid_, pid_);
  for (const int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) ::close(fd);
  }
}

Spawned::~Spawned() {
  if (pid_ <= 0) return;
  // Whatever the process left running in its group goes with it.
  ::kill(-pid_, SIGKILL);
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

int Spawned::Wait(std::chrono::seconds limit) {
  if (pid_ <= 0) return kNeverEnded;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      // Keeps the destructor from waiting again. A second Wait would find no child and return
      // kNeverEnded.
      reaped_ = true;
      return status;
    }
    if (got < 0 && errno != EINTR) return kNeverEnded;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid_, SIGKILL);
      // The killed process is not reaped here; reaped_ stays false, so the destructor collects it.
      return kNeverEnded;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int ShellStatus(int wait_status) {
  if (wait_status == kNeverEnded) return kNeverEnded;
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool StraceInjects() {
  return HaveTool("strace") &&
         std::system("strace -f -o /dev/null -e inject=fsync:error=EIO:when=1 true 2>/dev/null") ==
             0;
}

long HeldCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  // For a running process the file holds a word instead of a number, so the extraction fails.
  if (!(in >> call)) return -1;
  return call;
}

pid_t ChildRunning(pid_t parent, const std::string& program) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    // If the process has gone, the line stays empty: rfind gives npos, adding 1 wraps to 0, and
    // the parse below fails, so the search moves on. Searching for the last bracket copes with a
    // command name that contains one.
    std::string line;
    std::getline(in, line);
    // The parent is the second field after the command, which is in brackets.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t ppid = 0;
    if (!(rest >> state >> ppid) || ppid != parent) continue;
    std::error_code error;
    // The link names the resolved executable, so symbolic links in the program's path are resolved
    // before comparing.
    if (std::filesystem::read_symlink(entry.path() / "exe", error) ==
        std::filesystem::weakly_canonical(program, error)) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return 0;
}

}  // namespace syllabra
