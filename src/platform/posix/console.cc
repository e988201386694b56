#include "platform/posix/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "errors/fatal_error.h"
#include "platform/posix/calls.h"
#include "platform/posix/error.h"
#include "platform/posix/signals.h"

namespace syllabra::posix {

std::size_t StandardInput::ReadSome(std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    // A non-blocking standard input has no answer yet: wait for it.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (const int error = AwaitReady(STDIN_FILENO, POLLIN)) {
        RaiseErrno(error, HostOperation::kReadKeyboard, {});
      }
    } else if (errno != EINTR) {
      RaiseErrno(errno, HostOperation::kReadKeyboard, {});
    } else if (g_resumed != 0) {
      // The terminal dropped what was typed before Ctrl-Z, and the shell
      // has written over the prompt.
      g_resumed = 0;
      if (resumed_) resumed_();
    }
  }
}

namespace {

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

}  // namespace

PosixConsoleDevice::PosixConsoleDevice()
    : output_is_terminal_(::isatty(STDOUT_FILENO) == 1),
      keyboard_is_terminal_(::isatty(STDIN_FILENO) == 1) {}

PosixConsoleDevice::~PosixConsoleDevice() {
  if (keyboard_terminal_fd_ >= 0) ::close(keyboard_terminal_fd_);
  if (g_cursor_fd >= 0) ::close(std::exchange(g_cursor_fd, -1));
}

std::optional<FatalError> PosixConsoleDevice::WriteOutput(std::string_view bytes) {
  const int error = WriteAll(STDOUT_FILENO, bytes);
  if (error == 0) return std::nullopt;
  return PosixError(error, MissingEntry::kFile, HostOperation::kWriteOutput, {});
}

void PosixConsoleDevice::WriteError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

void PosixConsoleDevice::WriteToKeyboardTerminal(std::string_view bytes) {
  if (keyboard_terminal_fd_ < 0 && !keyboard_terminal_tried_) {
    keyboard_terminal_tried_ = true;
    keyboard_terminal_fd_ = OpenTerminalAgain(STDIN_FILENO, O_WRONLY);
  }
  if (keyboard_terminal_fd_ >= 0) WriteAll(keyboard_terminal_fd_, bytes);
}

bool StandardErrorJoinsOutput() {
  struct stat output {};
  struct stat error {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && ::fstat(STDERR_FILENO, &error) == 0 &&
         IdentityOf(output) == IdentityOf(error);
}

bool PosixConsoleDevice::ErrorJoinsOutput() const {
  if (!error_joins_output_) error_joins_output_ = StandardErrorJoinsOutput();
  return *error_joins_output_;
}

void PosixConsoleDevice::HideCursorAtLineStart() {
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
void PosixConsoleDevice::ShowCursor() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &stop, &previous);
  WriteAll(STDOUT_FILENO, kShowCursor);
  g_cursor_hidden = 0;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

std::string PosixConsoleDevice::EnvironmentVariable(std::string_view name) const {
  // The program has one thread and never changes its environment.
  const char* value = std::getenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe)
  return value == nullptr ? std::string() : std::string(value);
}

DiagnosticStyle PosixConsoleDevice::StyleOfDiagnostics() const {
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  // NO_COLOR with any value but the empty one turns colour off, and so does
  // a terminal that says it takes no escape sequences, as gcc has it.
  return {.colour = terminal && EnvironmentVariable("NO_COLOR").empty() &&
                    EnvironmentVariable("TERM") != "dumb",
          .escape_controls = terminal};
}

}  // namespace syllabra::posix
