#include "platform/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/fatal_error.h"
#include "platform/console_core.h"
#include "platform/keyboard_line.h"
#include "platform/posix_error.h"

namespace syllabra {
namespace {

// ---------------------------------------------------------------------------
// Failure codes. This is the one place where errno becomes an error number.

std::string_view ParentOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT names a missing directory when the path's parent is not one.
bool DirectoryMissing(int error, const std::string& path) {
  if (error != ENOENT) return false;
  const std::string_view parent = ParentOf(path);
  return !parent.empty() && !IsDirectory(std::string(parent));
}

[[noreturn]] void RaiseErrno(int error, std::string_view operation, const std::string& path) {
  // The host out of memory is the program out of memory.
  if (error == ENOMEM) throw std::bad_alloc();
  throw PosixError(error, DirectoryMissing(error, path), operation, path);
}

// Calls `call` again for as long as a signal interrupts it. Not for close:
// an interrupted close has closed the descriptor all the same.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Waits until `fd` is ready for `events`, for a descriptor that the caller
// set non-blocking; gives 0 or the errno of the failure.
int AwaitReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  if (RetryOnInterrupt([&] { return ::poll(&entry, 1, -1); }) < 0) return errno;
  return (entry.revents & POLLNVAL) != 0 ? EBADF : 0;
}

// ---------------------------------------------------------------------------
// What an interrupted process must still undo: a hidden cursor and a
// temporary object file. The signal handlers read these, so they are plain
// data; the temporary file's path changes only with signals held back.

// A signal handler can reach no object but plain global data, so these are
// the host's only mutable globals.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t g_cursor_hidden = 0;
// A descriptor of the program's own on standard output's terminal, which
// does not wait: a signal handler shows the cursor through it, so that a
// terminal stopped with Ctrl-S cannot hold an interrupt back. -1 when
// standard output is no terminal or the terminal cannot be opened again.
int g_cursor_fd = -1;
volatile std::sig_atomic_t g_temporary_active = 0;
char g_temporary_path[PATH_MAX + 1];
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

constexpr int kTidySignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kHideCursorAtLineStart = "\r\x1b[?25l";

// How long a signal handler waits, at most, for a terminal that takes no
// bytes: long enough for a busy terminal to take a few, short enough that an
// interrupt still ends the run at once on a terminal stopped with Ctrl-S.
constexpr int kCursorPatienceMs = 100;

// For a signal handler: writes a cursor sequence to standard output's
// terminal if that can be done soon, else drops it.
void WriteCursorAtOnce(std::string_view sequence) {
  int fd = g_cursor_fd;
  if (fd < 0) {
    // Without a descriptor of its own, standard output is used only when it
    // takes bytes now; it may not be made non-blocking, as the shell shares it.
    pollfd ready{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return;
    fd = STDOUT_FILENO;
  }
  for (int waits = 0; !sequence.empty();) {
    const ssize_t written = ::write(fd, sequence.data(), sequence.size());
    if (written > 0) {
      sequence.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0 || (errno != EAGAIN && errno != EINTR) || waits++ == 3) return;
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, kCursorPatienceMs / 3) != 1) return;
  }
}

extern "C" void TidyUpAndDie(int signal_number) {
  const int saved_errno = errno;
  if (g_temporary_active) ::unlink(g_temporary_path);
  if (g_cursor_hidden) WriteCursorAtOnce(kShowCursor);
  errno = saved_errno;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void InstallStopHandler();

// Ctrl-Z: the shell gets the terminal back with the cursor shown, and after
// "fg" the run hides it again if it still shows progress. The cursor is not
// moved: the stop may have cut a progress line in two, and the next one
// begins in column 1 anyway.
extern "C" void ShowCursorAndStop(int /*signal_number*/) {
  const int saved_errno = errno;
  if (g_cursor_hidden) WriteCursorAtOnce(kShowCursor);
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // the process stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStopHandler();
  if (g_cursor_hidden) WriteCursorAtOnce(kHideCursor);
  errno = saved_errno;
}

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = ShowCursorAndStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

// Holds the tidy-up signals back while the state they read changes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int s : kTidySignals) sigaddset(&held, s);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

bool IsIgnored(int signal_number) {
  struct sigaction previous {};
  return sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = TidyUpAndDie;
  sigemptyset(&action.sa_mask);
  for (const int s : kTidySignals) sigaddset(&action.sa_mask, s);
  for (const int s : kTidySignals) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (!IsIgnored(s)) sigaction(s, &action, nullptr);
  }
  // Without job control Ctrl-Z is ignored, and stays so.
  if (!IsIgnored(SIGTSTP)) InstallStopHandler();
  // A closed pipe, and a file grown past the size limit, are reported as the
  // failed writes they are, not as a silent death.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

// Writes all of `bytes`, going on after interruptions and partial writes,
// and waiting for a non-blocking descriptor that is not ready; gives 0 or
// the errno of the failure. A write that stores nothing is a failure: the
// device has no room left.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return ENOSPC;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (const int error = AwaitReady(fd, POLLOUT)) return error;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Console.

class StandardInput : public KeyboardBytes {
 public:
  std::size_t ReadSome(std::span<char> buffer) override {
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      // A non-blocking standard input has no answer yet: wait for it.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (const int error = AwaitReady(STDIN_FILENO, POLLIN)) {
          RaiseErrno(error, "reading the keyboard", {});
        }
      } else if (errno != EINTR) {
        RaiseErrno(errno, "reading the keyboard", {});
      }
    }
  }
};

// Opens the terminal that `fd` is once more, as a descriptor of the
// program's own; -1 when that cannot be done.
int OpenTerminalAgain(int fd, int flags) {
  char name[PATH_MAX];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  int opened = -1;
  do {
    opened = ::open(name, flags | O_NOCTTY | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  return opened;
}

// Standard output and the terminals of standard output and input. Nothing
// reaches a terminal that is not standard output itself, except a prompt
// shown where its answer is typed.
class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice()
      : output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
        keyboard_is_terminal_(::isatty(STDIN_FILENO) == 1) {}
  ~PosixConsoleDevice() override {
    if (keyboard_terminal_fd_ >= 0) ::close(keyboard_terminal_fd_);
    if (g_cursor_fd >= 0) ::close(std::exchange(g_cursor_fd, -1));
  }
  PosixConsoleDevice(const PosixConsoleDevice&) = delete;
  PosixConsoleDevice& operator=(const PosixConsoleDevice&) = delete;

  bool OutputIsTerminal() const override { return output_is_terminal_; }
  bool KeyboardIsTerminal() const override { return keyboard_is_terminal_; }
  // The program's texts are single bytes, as a terminal of ISO 8859 takes them.
  bool TerminalHasHighControls() const override { return true; }

  std::optional<FatalError> WriteOutput(std::string_view bytes) override {
    const int error = WriteAll(STDOUT_FILENO, bytes);
    if (error == 0) return std::nullopt;
    return PosixError(error, false, "writing to standard output", {});
  }

  void WriteError(std::string_view bytes) override { WriteAll(STDERR_FILENO, bytes); }

  void WriteToKeyboardTerminal(std::string_view bytes) override {
    if (keyboard_terminal_fd_ < 0 && !keyboard_terminal_tried_) {
      keyboard_terminal_tried_ = true;
      keyboard_terminal_fd_ = OpenTerminalAgain(STDIN_FILENO, O_WRONLY);
    }
    if (keyboard_terminal_fd_ >= 0) WriteAll(keyboard_terminal_fd_, bytes);
  }

  // Through standard output itself, in order with the progress lines; a
  // signal that comes meanwhile finds the cursor marked hidden and shows it.
  void HideCursorAtLineStart() override {
    if (!cursor_fd_tried_) {
      cursor_fd_tried_ = true;
      g_cursor_fd = OpenTerminalAgain(STDOUT_FILENO, O_WRONLY | O_NONBLOCK);
    }
    g_cursor_hidden = 1;
    WriteAll(STDOUT_FILENO, kHideCursorAtLineStart);
  }

  // The interrupt signals are not held back here: a terminal stopped with
  // Ctrl-S holds this write, and Ctrl-C must still end the run; one that
  // comes meanwhile shows the cursor once more, which does no harm. Ctrl-Z
  // waits, so that the run, going on, does not hide the cursor it has just
  // shown.
  void ShowCursor() override {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &stop, &previous);
    WriteAll(STDOUT_FILENO, kShowCursor);
    g_cursor_hidden = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
  }

  DiagnosticStyle StyleOfDiagnostics() const override {
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    // NO_COLOR with any value but the empty one turns colour off.
    const char* no_colour = std::getenv("NO_COLOR");  // NOLINT(concurrency-mt-unsafe)
    return {.colour = terminal && (no_colour == nullptr || *no_colour == '\0'),
            .escape_controls = terminal,
            .high_controls = true};
  }

 private:
  const bool output_is_terminal_;
  const bool keyboard_is_terminal_;
  int keyboard_terminal_fd_ = -1;
  bool keyboard_terminal_tried_ = false;
  bool cursor_fd_tried_ = false;
};

// ---------------------------------------------------------------------------
// File names.

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Whether an entry of exactly this spelling exists. One that cannot be
// looked at for want of rights, or with a file for a directory on its path,
// is taken as spelled: what is done with it next reports that. Raises for
// any other failure, which leaves the spelling unsettled.
bool ExistsAsSpelled(const std::string& path) {
  struct stat info {};
  if (RetryOnInterrupt([&] { return ::lstat(path.c_str(), &info); }) == 0) return true;
  if (errno == ENOENT) return false;
  if (errno == EACCES || errno == ENOTDIR) return true;
  RaiseErrno(errno, "looking at", path);
}

// A directory that cannot be listed because it is missing or closed to the
// user holds no other spelling; any other failure leaves the name unsettled.
bool ListingMayBeSkipped(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM;
}

// The entry of `directory` that matches `name` but for the case of a to z;
// the first in byte order when several do, `name` itself when none does.
// Raises when the directory cannot be read through.
std::string MatchInDirectory(const std::string& directory, const std::string& name) {
  const std::string where = directory.empty() ? "." : directory;
  DIR* listing = nullptr;
  do {
    listing = ::opendir(where.c_str());
  } while (listing == nullptr && errno == EINTR);
  if (listing == nullptr) {
    if (ListingMayBeSkipped(errno)) return name;
    RaiseErrno(errno, "reading the directory", where);
  }
  std::string best;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) RaiseErrno(error, "reading the directory", where);
  return best.empty() ? name : best;
}

// Spells `name` as the file system holds it, one part of the path at a time.
std::string ResolveName(const std::string& name) {
  std::string resolved;
  std::size_t position = 0;
  while (position < name.size()) {
    if (name[position] == '/') {
      resolved += '/';
      ++position;
      continue;
    }
    const std::size_t end = std::min(name.find('/', position), name.size());
    const std::string part = name.substr(position, end - position);
    if (part == "." || part == ".." || ExistsAsSpelled(resolved + part)) {
      resolved += part;
    } else {
      resolved += MatchInDirectory(resolved, part);
    }
    position = end;
  }
  return resolved;
}

// Looks at the file `path` names, a symbolic link followed: true with `info`
// filled in, false when there is no such file. Raises when it cannot tell.
bool LookAt(const std::string& path, struct stat& info) {
  if (RetryOnInterrupt([&] { return ::stat(path.c_str(), &info); }) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  RaiseErrno(errno, "looking at", path);
}

// The path of the file that `path` finally names, through any symbolic
// links; it need not exist, so a dangling link stands for the file it names.
std::string FollowLinks(std::string path) {
  constexpr int kMostLinks = 40;  // as the kernel's own limit
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat info {};
    if (RetryOnInterrupt([&] { return ::lstat(path.c_str(), &info); }) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return path;
      RaiseErrno(errno, "looking at", path);
    }
    if (!S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length =
        RetryOnInterrupt([&] { return ::readlink(path.c_str(), target.data(), target.size()); });
    if (length < 0) RaiseErrno(errno, "looking at", path);
    target.resize(static_cast<std::size_t>(length));
    const std::string_view parent = ParentOf(path);
    if (target.front() == '/' || parent.empty()) {
      path = std::move(target);
    } else {
      path = std::string(parent) + "/" + target;
    }
  }
  RaiseErrno(ELOOP, "opening", path);
}

// ---------------------------------------------------------------------------
// Files.

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::string name() const override { return path_; }

  std::size_t Read(std::span<char> buffer) override {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd_, buffer.data(), buffer.size()); });
    if (got < 0) RaiseErrno(errno, "reading", path_);
    return static_cast<std::size_t>(got);
  }

  void Close() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, "closing", path_);
  }

 private:
  int fd_;
  std::string path_;
};

// Writes all of `bytes` at `offset`; gives 0 or the errno of the failure,
// ENOSPC for a write that stores nothing.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written =
        RetryOnInterrupt([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return 0;
}

int Sync(int fd) {
  return RetryOnInterrupt([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// The most of an old file that is held to be put back; a larger one (no
// object file is) keeps only the part that the new bytes cover.
constexpr std::size_t kMostHeldBack = std::size_t{1} << 22;

// Reads up to `size` bytes of `fd` from its start; raises the error of a
// failure, before anything was changed.
std::string ReadStart(int fd, std::size_t size, const std::string& path) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got)); });
    if (n < 0) RaiseErrno(errno, "reading the old object file", path);
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

int Truncate(int fd, std::size_t size) {
  return RetryOnInterrupt([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0 ? 0
                                                                                          : errno;
}

// Puts `bytes` in place of the content of the open regular file `fd`,
// keeping the file itself (its links, owner and permissions). The old
// content is held first and put back when any step fails, so the file is
// either the new content or the old one.
void OverwriteInPlace(int fd, const std::string& bytes, const std::string& path) {
  struct stat info {};
  if (RetryOnInterrupt([&] { return ::fstat(fd, &info); }) != 0) {
    RaiseErrno(errno, "looking at", path);
  }
  const auto old_size = static_cast<std::size_t>(info.st_size);
  const std::string old_bytes =
      ReadStart(fd, old_size <= kMostHeldBack ? old_size : bytes.size(), path);

  int error = WriteAllAt(fd, bytes, 0);
  if (error == 0 && old_size > bytes.size()) error = Truncate(fd, bytes.size());
  if (error == 0) error = Sync(fd);
  if (error == 0) return;

  // Put the old content back: its bytes, then its length.
  WriteAllAt(fd, old_bytes, 0);
  if (old_bytes.size() == old_size) Truncate(fd, old_size);
  Sync(fd);
  RaiseErrno(error, "writing", path);
}

// Closes `fd`, raising the error of a failure; an interrupted close has
// closed it all the same.
void CloseOrRaise(int fd, const std::string& path) {
  if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, "flushing", path);
}

// The new content of an existing file that keeps its identity: a device, a
// FIFO or a socket is written as it stands, a regular file is overwritten
// in place. The bytes are held until Commit, so nothing changes before.
class InPlaceOutputFile : public OutputFile {
 public:
  InPlaceOutputFile(int fd, std::string target, bool regular)
      : fd_(fd), target_(std::move(target)), regular_(regular) {}
  ~InPlaceOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  InPlaceOutputFile(const InPlaceOutputFile&) = delete;
  InPlaceOutputFile& operator=(const InPlaceOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    content_ += bytes;
    return bytes.size();
  }

  void Commit() override {
    if (regular_) {
      OverwriteInPlace(fd_, content_, target_);
      // The content is on disk: a close that failed now would report no
      // write that the sync has not already confirmed.
      ::close(std::exchange(fd_, -1));
      return;
    }
    if (const int error = WriteAll(fd_, content_)) RaiseErrno(error, "writing", target_);
    CloseOrRaise(std::exchange(fd_, -1), target_);
  }

 private:
  int fd_;
  std::string target_;
  bool regular_;
  std::string content_;
};

// A new file in the target's directory: unnamed where the file system can
// hold one (nothing is left of it when the process is killed), else under a
// temporary name that the signal handlers remove.
struct NewFile {
  int fd = -1;
  std::string name;  // empty for an unnamed file
};

// The temporary names are ".compile-PID-N": a name of this form whose
// process no longer runs is what a run killed between naming its new file
// and the rename left, which the next run in that directory removes.
constexpr std::string_view kTemporaryPrefix = ".compile-";

void RemoveLeftTemporaries(std::string_view directory) {
  const std::string where = directory.empty() ? "." : std::string(directory);
  DIR* listing = ::opendir(where.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) continue;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() ||
        name.find_first_not_of("0123456789-") != std::string_view::npos || dash > 9) {
      continue;
    }
    const auto pid = static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

std::string TemporaryName(std::string_view directory, unsigned attempt) {
  std::string name = directory.empty() ? std::string() : std::string(directory) + "/";
  name +=
      std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
  return name;
}

// Gives the new file, or the errno of the failure.
int MakeNewFile(std::string_view directory, mode_t mode, NewFile& made) {
  const std::string where = directory.empty() ? "." : std::string(directory);
#ifdef O_TMPFILE
  made.fd = RetryOnInterrupt(
      [&] { return ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
  if (made.fd >= 0) return 0;
  // A file system, or a kernel, without unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
#endif
  std::string pattern = directory.empty() ? std::string() : std::string(directory) + "/";
  pattern += ".compile-XXXXXX";
  if (pattern.size() > PATH_MAX) return ENAMETOOLONG;
  SignalsHeld held;
  made.fd = RetryOnInterrupt([&] { return ::mkostemp(pattern.data(), O_CLOEXEC); });
  if (made.fd < 0) return errno;
  made.name = pattern;
  std::memcpy(g_temporary_path, pattern.c_str(), pattern.size() + 1);
  g_temporary_active = 1;
  return 0;
}

// Removes a named temporary file; does nothing for an unnamed one.
void RemoveTemporary(const std::string& name) {
  if (name.empty()) return;
  SignalsHeld held;
  RetryOnInterrupt([&] { return ::unlink(name.c_str()); });
  g_temporary_active = 0;
}

// Gives the unnamed file `fd` the name `name`; 0 or the errno of the failure.
int LinkUnnamed(int fd, const std::string& name) {
  // AT_EMPTY_PATH needs a privilege; /proc names the open file for anyone.
  if (RetryOnInterrupt([&] { return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH); }) ==
      0) {
    return 0;
  }
  if (errno == EEXIST) return errno;
  const std::string proc_name = "/proc/self/fd/" + std::to_string(fd);
  const int linked = RetryOnInterrupt([&] {
    return ::linkat(AT_FDCWD, proc_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
  });
  return linked == 0 ? 0 : errno;
}

// The new content of a file written to a new file beside it, which takes
// the old one's place by rename on Commit: atomically, so a reader sees the
// old file or the new one, each complete.
class RenamingOutputFile : public OutputFile {
 public:
  RenamingOutputFile(NewFile file, std::string target, bool replaces)
      : file_(std::move(file)), target_(std::move(target)), replaces_(replaces) {}

  ~RenamingOutputFile() override {
    if (file_.fd >= 0) ::close(file_.fd);
    if (!committed_) RemoveTemporary(file_.name);
  }
  RenamingOutputFile(const RenamingOutputFile&) = delete;
  RenamingOutputFile& operator=(const RenamingOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    std::size_t stored = 0;
    while (stored < bytes.size()) {
      const ssize_t written = RetryOnInterrupt(
          [&] { return ::write(file_.fd, bytes.data() + stored, bytes.size() - stored); });
      if (written == 0) break;  // no room: a short count
      if (written < 0) {
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
        RaiseErrno(errno, "writing", target_);
      }
      stored += static_cast<std::size_t>(written);
    }
    content_.append(bytes.substr(0, stored));
    return stored;
  }

  // The content is on disk before it takes the name, so after a crash the
  // name holds the old file or the new one, each complete.
  void Commit() override {
    if (const int error = Sync(file_.fd)) RaiseErrno(error, "flushing", target_);
    if (file_.name.empty()) NameUnnamedFile();
    if (::close(std::exchange(file_.fd, -1)) != 0 && errno != EINTR) {
      const int error = errno;
      // A new file that already took its name goes again.
      if (committed_) RetryOnInterrupt([&] { return ::unlink(target_.c_str()); });
      committed_ = false;
      RaiseErrno(error, "flushing", target_);
    }
    if (committed_) return;
    SignalsHeld held;
    if (RetryOnInterrupt([&] { return ::rename(file_.name.c_str(), target_.c_str()); }) == 0) {
      committed_ = true;
      g_temporary_active = 0;
      return;
    }
    const int error = errno;
    // The name cannot be replaced (a mount point, a directory that lets the
    // file be written but not replaced): write the file as it stands.
    if (!replaces_ || (error != EBUSY && error != EPERM && error != EACCES && error != EXDEV)) {
      RaiseErrno(error, "renaming", target_);
    }
    RetryOnInterrupt([&] { return ::unlink(file_.name.c_str()); });
    g_temporary_active = 0;
    committed_ = true;
    WriteOverExisting();
  }

 private:
  // A new file takes its name at once; one that replaces a file first takes
  // a temporary name, for the rename.
  void NameUnnamedFile() {
    if (!replaces_) {
      const int error = LinkUnnamed(file_.fd, target_);
      if (error == 0) {
        committed_ = true;
        return;
      }
      if (error != EEXIST) RaiseErrno(error, "creating", target_);
      replaces_ = true;  // a file of that name has appeared meanwhile
    }
    const std::string_view directory = ParentOf(target_);
    RemoveLeftTemporaries(directory);
    for (unsigned attempt = 0;; ++attempt) {
      std::string name = TemporaryName(directory, attempt);
      SignalsHeld held;
      const int error = LinkUnnamed(file_.fd, name);
      if (error == 0) {
        std::memcpy(g_temporary_path, name.c_str(), name.size() + 1);
        g_temporary_active = 1;
        file_.name = std::move(name);
        return;
      }
      if (error != EEXIST) RaiseErrno(error, "creating", target_);
    }
  }

  void WriteOverExisting() {
    const int fd =
        RetryOnInterrupt([&] { return ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) RaiseErrno(errno, "creating", target_);
    InPlaceOutputFile in_place(fd, target_, true);
    in_place.Write(content_);
    in_place.Commit();
  }

  NewFile file_;
  std::string target_;
  bool replaces_;
  std::string content_;
  bool committed_ = false;
};

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

class PosixFiles : public Files {
 public:
  PosixFiles() : new_file_mode_(0666 & ~CurrentUmask()) {}

  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    const std::string path = ResolveName(name);
    const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) RaiseErrno(errno, "opening", path);
    auto file = std::make_unique<PosixInputFile>(fd, path);
    struct stat info {};
    if (RetryOnInterrupt([&] { return ::fstat(fd, &info); }) != 0) {
      RaiseErrno(errno, "opening", path);
    }
    if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, "opening", path);
    return file;
  }

  // An existing file keeps what makes it that file: a device, FIFO or
  // socket is written as it stands, and a regular file is replaced by
  // rename only where the new file can be all the old one was (its only
  // link, with its owner and group, in a directory that takes a new
  // file); otherwise it is overwritten in place.
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) override {
    const std::string target = FollowLinks(ResolveName(name));
    struct stat info {};
    if (!LookAt(target, info)) return NewFileFor(target, new_file_mode_, nullptr);
    if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, "creating", target);
    if (!S_ISREG(info.st_mode)) return OpenInPlace(target, O_WRONLY, false);
    // A file without its owner's write bit is read-only, also to root.
    if ((info.st_mode & S_IWUSR) == 0 ||
        RetryOnInterrupt([&] { return ::access(target.c_str(), W_OK); }) != 0) {
      RaiseErrno(EACCES, "creating", target);
    }
    if (info.st_nlink == 1) {
      // A set-user-ID or set-group-ID bit is never given to a new file.
      if (auto file = NewFileFor(target, info.st_mode & 0777, &info)) return file;
    }
    return OpenInPlace(target, O_RDWR, true);
  }

  bool SameFile(const std::string& first, const std::string& second) override {
    struct stat a {};
    struct stat b {};
    return LookAt(ResolveName(first), a) && LookAt(ResolveName(second), b) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }

  std::optional<std::string> ExistingFileName(const std::string& name) override {
    std::string path = FollowLinks(ResolveName(name));
    struct stat info {};
    if (!LookAt(path, info)) return std::nullopt;
    return path;
  }

 private:
  static std::unique_ptr<OutputFile> OpenInPlace(const std::string& target, int access,
                                                 bool regular) {
    const int fd =
        RetryOnInterrupt([&] { return ::open(target.c_str(), access | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) RaiseErrno(errno, "creating", target);
    return std::make_unique<InPlaceOutputFile>(fd, target, regular);
  }

  // A new file to take the place of `target`, with `mode`. For an existing
  // file (`old` set) gives null where the new file could not be all the old
  // one was, so that it is overwritten in place instead.
  static std::unique_ptr<OutputFile> NewFileFor(const std::string& target, mode_t mode,
                                                const struct stat* old) {
    NewFile made;
    const int error = MakeNewFile(ParentOf(target), mode, made);
    if (error != 0) {
      if (old != nullptr && (error == EACCES || error == EPERM)) return nullptr;
      RaiseErrno(error, "creating", target);
    }
    auto file = std::make_unique<RenamingOutputFile>(made, target, old != nullptr);
    if (old != nullptr) {
      struct stat now {};
      if (RetryOnInterrupt([&] { return ::fstat(made.fd, &now); }) != 0) {
        RaiseErrno(errno, "creating", target);
      }
      if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
          RetryOnInterrupt([&] { return ::fchown(made.fd, old->st_uid, old->st_gid); }) != 0) {
        return nullptr;
      }
    }
    // The mode of creation passed through the umask; an owner change clears
    // set-ID bits. So the bits are set last, exactly.
    if (RetryOnInterrupt([&] { return ::fchmod(made.fd, mode); }) != 0) {
      RaiseErrno(errno, "creating", target);
    }
    return file;
  }

  const mode_t new_file_mode_;
};

// ---------------------------------------------------------------------------
// The process.

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv)
      : console_(console_device_, standard_input_, !console_device_.OutputIsTerminal()) {
    // The system hands over one tail; the arguments are joined back into one.
    for (int i = 1; i < argc; ++i) {
      if (i > 1) tail_ += ' ';
      tail_ += argv[i];
      arguments_.emplace_back(argv[i]);
    }
    InstallSignalHandlers();
  }

  std::string CommandTail() override { return tail_; }
  std::vector<std::string> Arguments() override { return arguments_; }

  const PathSyntax& path_syntax() const override { return kPosixPathSyntax; }

  Console& console() override { return console_; }
  Files& files() override { return files_; }

 private:
  std::string tail_;
  std::vector<std::string> arguments_;
  PosixConsoleDevice console_device_;
  StandardInput standard_input_;
  ConsoleCore console_;
  PosixFiles files_;
};

}  // namespace

std::unique_ptr<Platform> MakeHostPlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace syllabra
