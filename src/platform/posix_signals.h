#ifndef COMPILE_PLATFORM_POSIX_SIGNALS_H_
#define COMPILE_PLATFORM_POSIX_SIGNALS_H_

#include <climits>
#include <csignal>
#include <string_view>

namespace syllabra::posix {

// What an interrupted process must still undo: a hidden cursor and a
// temporary object file. The signal handlers read these, so they are plain
// data; the temporary file's path changes only with signals held back.

// A signal handler can reach no object but plain global data, so these are
// the host's only mutable globals.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
extern volatile std::sig_atomic_t g_cursor_hidden;
// A descriptor of the program's own on standard output's terminal, which
// does not wait: a signal handler shows the cursor through it, so that a
// terminal stopped with Ctrl-S cannot hold an interrupt back. -1 when
// standard output is no terminal or the terminal cannot be opened again.
extern int g_cursor_fd;
extern volatile std::sig_atomic_t g_temporary_active;
// Set when the process goes on after a stop with Ctrl-Z ("fg"); whoever
// waits at a prompt shows it again and clears this.
extern volatile std::sig_atomic_t g_resumed;
extern char g_temporary_path[PATH_MAX + 1];
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kHideCursorAtLineStart = "\r\x1b[?25l";

// Holds the tidy-up signals back while the state they read changes.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// Tidies up on an interrupt and shows the cursor on Ctrl-Z; a signal the
// caller chose to ignore stays ignored.
void InstallSignalHandlers();

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_SIGNALS_H_
