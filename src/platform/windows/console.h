#ifndef COMPILE_PLATFORM_WINDOWS_CONSOLE_H_
#define COMPILE_PLATFORM_WINDOWS_CONSOLE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "errors/fatal_error.h"
#include "platform/console_core.h"
#include "platform/keyboard_line.h"
#include "platform/windows/calls.h"

namespace syllabra::windows_host {

// Whether standard error is the console or file that standard output is.
bool StandardErrorJoinsOutput();

class StandardInput : public KeyboardBytes {
 public:
  std::size_t ReadSome(std::span<char> buffer) override;
};

// Standard output and the console. The console's own calls are made only
// on standard output when it is the console; a prompt goes to the console
// also when the keyboard is the console and standard output is not.
class WindowsConsoleDevice : public ConsoleDevice {
 public:
  WindowsConsoleDevice();
  ~WindowsConsoleDevice() override;
  WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
  WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

  bool OutputIsTerminal() const override { return output_is_console_; }
  bool KeyboardIsTerminal() const override { return keyboard_is_console_; }
  // Bytes above 127 are letters of the console's OEM code page.
  bool TerminalHasHighControls() const override { return false; }

  std::optional<FatalError> WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  void WriteToKeyboardTerminal(std::string_view bytes) override;
  bool ErrorJoinsOutput() const override;
  void HideCursorAtLineStart() override;
  void ShowCursor() override;
  DiagnosticStyle StyleOfDiagnostics() const override;

 private:
  HANDLE output_;
  const bool output_is_console_;
  const bool keyboard_is_console_;
  bool keyboard_console_tried_ = false;
  HANDLE keyboard_console_ = INVALID_HANDLE_VALUE;
  // Standard error and output stay what they are for the whole run.
  mutable std::optional<bool> error_joins_output_;
};

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_CONSOLE_H_
