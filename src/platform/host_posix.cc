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
  throw PosixError(error, DirectoryMissing(error, path), operation, path);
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
  // A closed pipe is reported as the failed write it is, not a silent death.
  ::signal(SIGPIPE, SIG_IGN);
}

// Writes all of `bytes`, going on after interruptions and partial writes;
// gives 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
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
      if (errno != EINTR) return 0;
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

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// The entry of `directory` that matches `name` but for the case of a to z;
// the first in byte order when several do, `name` itself when none does.
std::string MatchInDirectory(const std::string& directory, const std::string& name) {
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return name;
  std::string best;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  ::closedir(listing);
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
    if (part == "." || part == ".." || Exists(resolved + part)) {
      resolved += part;
    } else {
      resolved += MatchInDirectory(resolved, part);
    }
    position = end;
  }
  return resolved;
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
    for (;;) {
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) RaiseErrno(errno, "reading", path_);
    }
  }

  void Close() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, "closing", path_);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string temporary, std::string target)
      : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}

  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) Discard();
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    std::size_t stored = 0;
    while (stored < bytes.size()) {
      const ssize_t written = ::write(fd_, bytes.data() + stored, bytes.size() - stored);
      if (written < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT) break;  // a short count: the disk is full
        RaiseErrno(errno, "writing", target_);
      }
      stored += static_cast<std::size_t>(written);
    }
    return stored;
  }

  // The content is on disk before the rename, so after a crash the name
  // holds the old file or the new one, each complete.
  void Commit() override {
    if (::fsync(fd_) != 0) RaiseErrno(errno, "flushing", target_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, "flushing", target_);
    {
      SignalsHeld held;
      if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        RaiseErrno(errno, "renaming", target_);
      committed_ = true;
      g_temporary_active = 0;
    }
  }

 private:
  void Discard() {
    SignalsHeld held;
    ::unlink(temporary_.c_str());
    g_temporary_active = 0;
  }

  int fd_;
  std::string temporary_;
  std::string target_;
  bool committed_ = false;
};

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The file that `path` finally names: a symbolic link is followed.
std::string FollowLinks(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return path;
  return real;
}

class PosixFiles : public Files {
 public:
  PosixFiles() : new_file_mode_(0666 & ~CurrentUmask()) {}

  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    const std::string path = ResolveName(name);
    int fd = -1;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) RaiseErrno(errno, "opening", path);
    auto file = std::make_unique<PosixInputFile>(fd, path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) RaiseErrno(errno, "opening", path);
    if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, "opening", path);
    return file;
  }

  std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) override {
    const std::string target = FollowLinks(ResolveName(name));
    mode_t mode = new_file_mode_;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, "creating", target);
      // A file without its owner's write bit is read-only, also to root.
      if ((info.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0) {
        RaiseErrno(EACCES, "creating", target);
      }
      mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
      RaiseErrno(errno, "creating", target);
    }

    const std::string_view parent = ParentOf(target);
    std::string temporary = parent.empty() ? std::string() : std::string(parent) + "/";
    temporary += ".compile-XXXXXX";
    if (temporary.size() > PATH_MAX) RaiseErrno(ENAMETOOLONG, "creating", target);
    int fd = -1;
    {
      SignalsHeld held;
      fd = ::mkostemp(temporary.data(), O_CLOEXEC);
      if (fd < 0) RaiseErrno(errno, "creating", target);
      std::memcpy(g_temporary_path, temporary.c_str(), temporary.size() + 1);
      g_temporary_active = 1;
    }
    auto file = std::make_unique<PosixOutputFile>(fd, temporary, target);
    if (::fchmod(fd, mode) != 0) RaiseErrno(errno, "creating", target);
    return file;
  }

  bool SameFile(const std::string& first, const std::string& second) override {
    struct stat a {};
    struct stat b {};
    return ::stat(ResolveName(first).c_str(), &a) == 0 &&
           ::stat(ResolveName(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
  }

 private:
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
