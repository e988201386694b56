#include "platform/windows/interrupt.h"

namespace syllabra::windows_host {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
TidyState g_tidy;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
thread_local int TidyLock::depth_ = 0;

BOOL WINAPI TidyUpAndDie(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  AcquireSRWLockExclusive(&g_tidy.lock);  // never released, see TidyState
  if (!g_tidy.temporary.empty()) DeleteFileW(g_tidy.temporary.c_str());
  if (g_tidy.cursor_hidden) SetConsoleCursorInfo(g_tidy.console, &g_tidy.shown_cursor);
  SetEvent(g_tidy.interrupted);
  // As the system's own handling would, and with the same status.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void InstallControlHandler() {
  g_tidy.interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(TidyUpAndDie, TRUE);
}

void AwaitInterrupt() {
  if (WaitForSingleObject(g_tidy.interrupted, 500) != WAIT_OBJECT_0) return;
  TidyLock held;  // the handler keeps it until the process is gone
}

}  // namespace syllabra::windows_host
