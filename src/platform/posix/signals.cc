#include "platform/posix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string_view>
#include <utility>

namespace syllabra::posix {

// A signal handler can reach no object but plain global data, so these are
// the host's only mutable globals.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t g_cursor_hidden = 0;
int g_cursor_fd = -1;
volatile std::sig_atomic_t g_temporary_active = 0;
volatile std::sig_atomic_t g_resumed = 0;
int g_temporary_folder = -1;
char g_temporary_name[NAME_MAX + 1];
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

namespace {

constexpr int kTidySignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
  if (g_temporary_active) ::unlinkat(g_temporary_folder, g_temporary_name, 0);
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
  g_resumed = 1;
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

}  // namespace

// Holds within a hold ask the kernel for nothing: the signals stay held
// until the last hold goes, in whatever order they go.
namespace {
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
int g_holds = 0;
sigset_t g_before_holds;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

SignalsHeld::SignalsHeld() {
  if (g_holds++ > 0) return;
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kTidySignals) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &g_before_holds);
}

SignalsHeld::~SignalsHeld() {
  if (--g_holds == 0) sigprocmask(SIG_SETMASK, &g_before_holds, nullptr);
}

TemporaryName::TemporaryName(int folder, std::string_view name) {
  SignalsHeld held;
  InstallTidyHandlers();
  const std::size_t length = std::min(name.size(), std::size_t{NAME_MAX});
  std::memcpy(g_temporary_name, name.data(), length);
  g_temporary_name[length] = '\0';
  g_temporary_folder = folder;
  g_temporary_active = 1;
}

TemporaryName::~TemporaryName() {
  if (!active_) return;
  SignalsHeld held;
  ::unlinkat(g_temporary_folder, g_temporary_name, 0);
  g_temporary_active = 0;
}

void TemporaryName::Release() {
  SignalsHeld held;
  g_temporary_active = 0;
  active_ = false;
}

namespace {

bool IsIgnored(int signal_number) {
  struct sigaction previous {};
  return sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
}

}  // namespace

void InstallTidyHandlers() {
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  struct sigaction action {};
  action.sa_handler = TidyUpAndDie;
  sigemptyset(&action.sa_mask);
  for (const int s : kTidySignals) sigaddset(&action.sa_mask, s);
  for (const int s : kTidySignals) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (!IsIgnored(s)) sigaction(s, &action, nullptr);
  }
}

void InstallTerminalHandlers() {
  static bool installed = false;
  if (std::exchange(installed, true)) return;
  InstallTidyHandlers();
  // Without job control Ctrl-Z is ignored, and stays so.
  if (!IsIgnored(SIGTSTP)) InstallStopHandler();
}

void InstallSignalHandlers() {
  // A closed pipe, and a file grown past the size limit, are reported as the
  // failed writes they are, not as a silent death.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace syllabra::posix
