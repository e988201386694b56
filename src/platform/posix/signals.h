#ifndef COMPILE_PLATFORM_POSIX_SIGNALS_H_
#define COMPILE_PLATFORM_POSIX_SIGNALS_H_

#include <climits>
#include <csignal>
#include <string_view>

namespace syllabra::posix {

// What an interrupted process must still undo: a hidden cursor and a named
// temporary file. The signal handlers read these, so they are plain data;
// the temporary file's name changes only with signals held back, and only
// through TemporaryName.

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
extern int g_temporary_folder;  // the folder that holds it, open
extern char g_temporary_name[NAME_MAX + 1];
// Set when the process goes on after a stop with Ctrl-Z ("fg"); whoever
// waits at a prompt shows it again and clears this.
extern volatile std::sig_atomic_t g_resumed;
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
};

// The name of a temporary file in an open folder, removed by an interrupt
// and by the destructor, unless released once the file has taken its
// lasting name. One at a time: a run writes one file at a time.
class TemporaryName {
 public:
  // Records `name` in `folder` with signals held, before the name exists,
  // so that no interrupt can leave it behind.
  TemporaryName(int folder, std::string_view name);
  ~TemporaryName();
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  const char* name() const { return g_temporary_name; }

  // The name is gone or lasting now: nothing is left to remove.
  void Release();

 private:
  bool active_ = true;
};

// Ignores the signals of a closed pipe and of a file past the size limit,
// so that the writes that meet them fail and are reported.
void InstallSignalHandlers();

// The handlers are installed when the state they tidy up first exists, so
// that a run that names no temporary and hides no cursor has none: an
// interrupt removes a named temporary and shows a hidden cursor (installed
// by the first TemporaryName); Ctrl-Z shows a hidden cursor and hides it
// again after "fg", and has a prompt written again (installed as the
// cursor is first hidden or standard input first read). A signal the
// caller chose to ignore stays ignored. Each installs once a run.
void InstallTidyHandlers();
void InstallTerminalHandlers();

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_SIGNALS_H_
