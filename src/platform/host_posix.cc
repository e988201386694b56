#include "platform/host.h"

#include <dirent.h>
#include <fcntl.h>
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
#include "platform/keyboard_line.h"
#include "platform/output_buffer.h"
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
// temporary object file. The signal handler reads these, so they are plain
// data; the temporary file's path changes only with signals held back.

// A signal handler can reach no object but plain global data, so these are
// the host's only mutable globals.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t g_cursor_hidden = 0;
int g_terminal_fd = -1;
volatile std::sig_atomic_t g_temporary_active = 0;
char g_temporary_path[PATH_MAX + 1];
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

constexpr int kTidySignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursorAtLineStart = "\r\x1b[?25l";

extern "C" void TidyUpAndDie(int signal_number) {
  const int saved_errno = errno;
  if (g_temporary_active) ::unlink(g_temporary_path);
  if (g_cursor_hidden && g_terminal_fd >= 0) {
    // A terminal stopped with Ctrl-S must not hold the process: this is the
    // program's own open of the terminal, so the flag changes nothing else.
    ::fcntl(g_terminal_fd, F_SETFL, O_NONBLOCK);
    [[maybe_unused]] const ssize_t ignored =
        ::write(g_terminal_fd, kShowCursor.data(), kShowCursor.size());
  }
  errno = saved_errno;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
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

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = TidyUpAndDie;
  sigemptyset(&action.sa_mask);
  for (const int s : kTidySignals) sigaddset(&action.sa_mask, s);
  for (const int s : kTidySignals) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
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

class PosixConsole : public Console {
 public:
  PosixConsole()
      : output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
        input_is_terminal_(::isatty(STDIN_FILENO) == 1),
        output_(output_is_terminal_, [](std::string_view bytes) {
          const int error = WriteAll(STDOUT_FILENO, bytes);
          if (error == 0) return std::optional<FatalError>();
          return std::optional(PosixError(error, false, "writing to standard output", {}));
        }) {}

  ~PosixConsole() override {
    RestoreCursor();
    if (g_terminal_fd >= 0) ::close(g_terminal_fd);
    g_terminal_fd = -1;
  }
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void Write(std::string_view bytes) override { output_.Write(bytes); }
  void Flush() override { output_.Flush(); }

  std::string ReadKeyboardLine() override {
    Flush();
    std::string answer = keyboard_.ReadLine();
    // On a terminal the Enter has already moved the cursor down.
    if (!input_is_terminal_) Write("\r\n");
    return answer;
  }

  void CursorToLineStart() override {
    // With the output elsewhere nothing moves the terminal's cursor between
    // two progress lines, so once it stands hidden in column 1 it stays so.
    if (g_cursor_hidden && !output_is_terminal_) return;
    if (!OpenTerminal()) return;
    g_cursor_hidden = 1;
    WriteAll(g_terminal_fd, kHideCursorAtLineStart);
  }

  void RestoreCursor() override {
    if (!g_cursor_hidden) return;
    SignalsHeld held;
    WriteAll(g_terminal_fd, kShowCursor);
    g_cursor_hidden = 0;
  }

  void WriteDiagnostic(std::string_view bytes) override { WriteAll(STDERR_FILENO, bytes); }

  bool DiagnosticsInColour() override {
    // NO_COLOR with any value but the empty one turns colour off.
    const char* no_colour = std::getenv("NO_COLOR");  // NOLINT(concurrency-mt-unsafe)
    return ::isatty(STDERR_FILENO) == 1 && (no_colour == nullptr || *no_colour == '\0');
  }

 private:
  // The controlling terminal, opened the first time the cursor moves.
  bool OpenTerminal() {
    if (g_terminal_fd < 0 && !terminal_tried_) {
      terminal_tried_ = true;
      g_terminal_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    return g_terminal_fd >= 0;
  }

  const bool output_is_terminal_;
  const bool input_is_terminal_;
  bool terminal_tried_ = false;
  OutputBuffer output_;
  StandardInput standard_input_;
  KeyboardLineReader keyboard_{standard_input_};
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
  PosixPlatform(int argc, char** argv) {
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

  // "/" is the directory separator here: "/home/me/x" is a path, while "/A"
  // and "/Chain" stay options.
  bool IsRootedPath(std::string_view argument) const override {
    return argument.size() > 1 && argument[0] == '/' &&
           argument.find('/', 1) != std::string_view::npos;
  }

  Console& console() override { return console_; }
  Files& files() override { return files_; }

 private:
  std::string tail_;
  std::vector<std::string> arguments_;
  PosixConsole console_;
  PosixFiles files_;
};

}  // namespace

std::unique_ptr<Platform> MakeHostPlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace syllabra
