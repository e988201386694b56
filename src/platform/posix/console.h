#ifndef COMPILE_PLATFORM_POSIX_CONSOLE_H_
#define COMPILE_PLATFORM_POSIX_CONSOLE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "errors/fatal_error.h"
#include "platform/console_core.h"
#include "platform/keyboard_line.h"

namespace syllabra::posix {

// Whether standard error is the open file or terminal that standard output
// is: the same device and inode.
bool StandardErrorJoinsOutput();

class StandardInput : public KeyboardBytes {
 public:
  // `resumed` is called when a read goes on after the run was stopped with
  // Ctrl-Z and resumed with "fg".
  explicit StandardInput(std::function<void()> resumed) : resumed_(std::move(resumed)) {}

  std::size_t ReadSome(std::span<char> buffer) override;

 private:
  std::function<void()> resumed_;
};

// Standard output and the terminals of standard output and input. Nothing
// reaches a terminal that is not standard output itself, except a prompt
// shown where its answer is typed.
class PosixConsoleDevice : public ConsoleDevice {
 public:
  PosixConsoleDevice();
  ~PosixConsoleDevice() override;
  PosixConsoleDevice(const PosixConsoleDevice&) = delete;
  PosixConsoleDevice& operator=(const PosixConsoleDevice&) = delete;

  bool OutputIsTerminal() const override { return output_is_terminal_; }
  bool KeyboardIsTerminal() const override { return keyboard_is_terminal_; }
  // A terminal of ISO 8859 or of UTF-8, as the locale says.
  bool TerminalHasHighControls() const override { return true; }
  std::string EnvironmentVariable(std::string_view name) const override;

  std::optional<FatalError> WriteOutput(std::string_view bytes) override;
  void WriteError(std::string_view bytes) override;
  void WriteToKeyboardTerminal(std::string_view bytes) override;
  bool ErrorJoinsOutput() const override;
  // Through standard output itself, in order with the progress lines; a
  // signal that comes meanwhile finds the cursor marked hidden and shows it.
  void HideCursorAtLineStart() override;
  void ShowCursor() override;
  DiagnosticStyle StyleOfDiagnostics() const override;

 private:
  const bool output_is_terminal_;
  const bool keyboard_is_terminal_;
  int keyboard_terminal_fd_ = -1;
  bool keyboard_terminal_tried_ = false;
  bool cursor_fd_tried_ = false;
  // Standard error and output stay what they are for the whole run.
  mutable std::optional<bool> error_joins_output_;
};

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_CONSOLE_H_
