/*
 * Reads standard input and drives the console: output, diagnostics, prompts and the cursor. The
 * constructor settles once whether output and keyboard are consoles; the handle for prompts and
 * the answer on joined streams are found at first use and kept. Hiding and showing the cursor go
 * through g_tidy, shared with the interrupt code and touched here only under a TidyLock.
 * ShowCursor undoes what HideCursorAtLineStart recorded there.
 */
#include "platform/windows/console.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "errors/fatal_error.h"
#include "platform/windows/error.h"
#include "platform/windows/interrupt.h"

namespace syllabra::windows_host {
namespace {

// GetConsoleMode succeeds only on a console handle, so a file or pipe gives false.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

std::size_t StandardInput::ReadSome(std::span<char> buffer) {
  DWORD got = 0;
  SetLastError(ERROR_SUCCESS);
  const BOOL read = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(),
                             ChunkSize(buffer.size()), &got, nullptr);
  if (read) return got;
  const DWORD error = GetLastError();
  // Ctrl-C aborts the read; the control handler ends the run.
  if (error == ERROR_OPERATION_ABORTED) AwaitInterrupt();
  // A pipe whose writer has gone is the end of the input.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
  RaiseWindowsError(error, HostOperation::kReadKeyboard, {});
}

WindowsConsoleDevice::WindowsConsoleDevice()
    : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      output_is_console_(IsConsole(output_)),
      keyboard_is_console_(IsConsole(GetStdHandle(STD_INPUT_HANDLE))) {}

WindowsConsoleDevice::~WindowsConsoleDevice() {
  // Only this handle was opened here; the standard handles belong to the process and stay open.
  if (keyboard_console_ != INVALID_HANDLE_VALUE) CloseHandle(keyboard_console_);
}

std::optional<FatalError> WindowsConsoleDevice::WriteOutput(std::string_view bytes) {
  const DWORD error = WriteAll(output_, bytes);
  if (error == ERROR_SUCCESS) return std::nullopt;
  // Returned, not thrown, even when memory is short, where RaiseWindowsError would throw
  // bad_alloc.
  return WindowsError(error, HostOperation::kWriteOutput, {}, WindowsWords(error));
}

void WindowsConsoleDevice::WriteError(std::string_view bytes) {
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes);
}

void WindowsConsoleDevice::WriteToKeyboardTerminal(std::string_view bytes) {
  if (!keyboard_console_tried_) {
    // Set before the open, so a failed open is not tried again and later prompts are dropped.
    keyboard_console_tried_ = true;
    keyboard_console_ =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (keyboard_console_ != INVALID_HANDLE_VALUE) WriteAll(keyboard_console_, bytes);
}

bool StandardErrorJoinsOutput() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  // A console has no file identity: two handles of the console are one.
  return (IsConsole(output) && IsConsole(error)) ||
         (GetFileInformationByHandle(output, &a) && GetFileInformationByHandle(error, &b) &&
          a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
          a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow);
}

bool WindowsConsoleDevice::ErrorJoinsOutput() const {
  if (!error_joins_output_) error_joins_output_ = StandardErrorJoinsOutput();
  return *error_joins_output_;
}

void WindowsConsoleDevice::HideCursorAtLineStart() {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(output_, &screen)) return;
  {
    TidyLock held;
    CONSOLE_CURSOR_INFO cursor{};
    // A second hide must not save again: it would record the already invisible cursor as the one
    // to restore.
    if (!g_tidy.cursor_hidden && GetConsoleCursorInfo(output_, &cursor)) {
      g_tidy.console = output_;
      g_tidy.shown_cursor = cursor;
      g_tidy.cursor_hidden = true;
      cursor.bVisible = FALSE;
      SetConsoleCursorInfo(output_, &cursor);
    }
  }
  SetConsoleCursorPosition(output_, COORD{0, screen.dwCursorPosition.Y});
}

void WindowsConsoleDevice::ShowCursor() {
  TidyLock held;
  if (!g_tidy.cursor_hidden) return;
  // Puts back the saved size and visibility, so a cursor that was invisible before stays so.
  SetConsoleCursorInfo(g_tidy.console, &g_tidy.shown_cursor);
  g_tidy.cursor_hidden = false;
}

DiagnosticStyle WindowsConsoleDevice::StyleOfDiagnostics() const {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  const bool console = GetConsoleMode(error, &mode) != 0;
  // NO_COLOR with any value but the empty one turns colour off; a console
  // shows the colours once it takes escape sequences.
  char no_colour[2] = {};
  char term[8] = {};
  // A result of 4 means four characters were stored; a value too long for the buffer gives the
  // size it needs, at least 9.
  const bool dumb =
      GetEnvironmentVariableA("TERM", term, sizeof term) == 4 && std::string_view(term) == "dumb";
  // SetConsoleMode comes last, so the mode changes only when nothing else rules colour out; if it
  // fails, colour stays off.
  const bool colour = console && !dumb &&
                      GetEnvironmentVariableA("NO_COLOR", no_colour, sizeof no_colour) == 0 &&
                      SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  return {.colour = colour, .escape_controls = console};
}

}  // namespace syllabra::windows_host
