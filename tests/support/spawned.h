#ifndef COMPILE_TESTS_SUPPORT_SPAWNED_H_
#define COMPILE_TESTS_SUPPORT_SPAWNED_H_

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Processes that a test starts and must never wait on for ever: each runs
// in a process group of its own, with its output in files rather than the
// test's own pipes (which the test runner waits on), and the whole group is
// killed when the test is done with it.

namespace syllabra {

// A waited-for end that did not come.
inline constexpr int kNeverEnded = -1;

class Spawned {
 public:
  // Runs `words` (a program looked up on PATH, then its arguments) in
  // `directory`, with standard input on /dev/null and standard output and
  // error on the files `out` and `err` there (each "" for /dev/null).
  Spawned(const std::filesystem::path& directory, const std::vector<std::string>& words,
          const std::string& out, const std::string& err);
  ~Spawned();  // the group killed, the process reaped
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the process to end, at most `limit`; its wait status, or
  // kNeverEnded once the group is killed for taking longer.
  int Wait(std::chrono::seconds limit);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// A wait status as a shell gives it: the exit status, or 128 plus the
// signal that ended the process.
int ShellStatus(int wait_status);

// Whether `tool` is on PATH.
bool HaveTool(const std::string& tool);

// Whether strace can trace a process here and make its calls fail.
bool StraceInjects();

// The system call that the process `pid` is stopped in, as /proc shows it;
// -1 while it runs, or once it has gone.
long HeldCall(pid_t pid);

// The process whose parent is `parent` and that runs `program`; 0 while
// there is none (the tracer's child runs the tracer until it has exec'd).
pid_t ChildRunning(pid_t parent, const std::string& program);

}  // namespace syllabra

#endif  // COMPILE_TESTS_SUPPORT_SPAWNED_H_
