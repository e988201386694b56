#ifndef COMPILE_PLATFORM_WINDOWS_INTERRUPT_H_
#define COMPILE_PLATFORM_WINDOWS_INTERRUPT_H_

#include <string>

#include "platform/windows/calls.h"

namespace syllabra::windows_host {

// What an interrupted process must still undo: a hidden cursor and a
// temporary object file. The console control handler runs on a thread of its
// own, so this state changes only under the lock. The handler takes the lock
// for good: the process ends with the event, and the main thread, should it
// come to the lock meanwhile, waits there for the end.

struct TidyState {
  SRWLOCK lock = SRWLOCK_INIT;
  HANDLE console = INVALID_HANDLE_VALUE;  // the screen buffer whose cursor is hidden
  CONSOLE_CURSOR_INFO shown_cursor{};     // the cursor as it was before
  bool cursor_hidden = false;
  std::wstring temporary;        // the temporary object file; empty when none
  HANDLE interrupted = nullptr;  // set once the handler has tidied up
};

// The control handler's thread can reach no object of the run, so this is
// the one mutable global of the host.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
extern TidyState g_tidy;

// Taken again by the thread that holds it, it is held on: the run holds
// interrupts back round steps that take it themselves (naming a new file).
class TidyLock {
 public:
  TidyLock() {
    if (depth_++ == 0) AcquireSRWLockExclusive(&g_tidy.lock);
  }
  ~TidyLock() {
    if (--depth_ == 0) ReleaseSRWLockExclusive(&g_tidy.lock);
  }
  TidyLock(const TidyLock&) = delete;
  TidyLock& operator=(const TidyLock&) = delete;

 private:
  // How often this thread holds it now.
  static thread_local int depth_;
};

// The console control handler: tidies up and ends the process.
BOOL WINAPI TidyUpAndDie(DWORD event);

void InstallControlHandler();

// Ctrl-C during a console read ends the read at once, while the control
// handler is still starting on its thread: waits for it to end the process
// rather than taking the interrupted read for the end of input.
void AwaitInterrupt();

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_INTERRUPT_H_
