#ifndef COMPILE_PLATFORM_CONSOLE_CORE_H_
#define COMPILE_PLATFORM_CONSOLE_CORE_H_

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/keyboard_line.h"
#include "platform/output_buffer.h"

namespace syllabra {

// The few calls a console is made of on one host: the standard streams, the
// terminal that the keyboard is, and the cursor of the terminal that
// standard output is.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  virtual bool OutputIsTerminal() const = 0;
  virtual bool KeyboardIsTerminal() const = 0;
  // Whether the terminal takes the bytes 128 to 159 for control characters,
  // as a terminal of ISO 8859 does; a console of a DOS code page shows them
  // as letters.
  virtual bool TerminalHasHighControls() const = 0;

  // Writes all of `bytes` to standard output; gives 0, or the error number
  // of the failure.
  virtual int WriteOutput(std::string_view bytes) = 0;

  // Writes to standard error. Never raises.
  virtual void WriteError(std::string_view bytes) = 0;

  // Writes to the terminal that the keyboard is, which standard output is
  // not. Never raises.
  virtual void WriteToKeyboardTerminal(std::string_view bytes) = 0;

  // Moves the cursor of standard output's terminal to column 1 of its row
  // and hides it; shows it again. Called only while standard output is a
  // terminal. Never raise.
  virtual void HideCursorAtLineStart() = 0;
  virtual void ShowCursor() = 0;
};

// `text` with every control character (0 to 31 but the tab, 127, and with
// `high_controls` 128 to 159) in caret notation ("^[" for ESC, "^?" for
// 127) or, above 127, in \x notation ("\x9b"); every other byte as it is.
std::string ShownOnTerminal(std::string_view text, bool high_controls);

// The console as every host has it, over that host's device: output held
// back unless it goes to a terminal, answers read whole within a limit, the
// cursor hidden only on standard output's terminal and shown again, and
// echoed names and rules escaped only there.
class ConsoleCore final : public Console {
 public:
  // With `hold_back_output`, Write keeps the bytes until Flush or until a
  // buffer is full; else each Write is one write to the device.
  ConsoleCore(ConsoleDevice& device, KeyboardBytes& keyboard, bool hold_back_output);
  ~ConsoleCore() override;
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;

  void Write(std::string_view bytes) override { output_.Write(bytes); }
  void Flush() override { output_.Flush(); }
  std::string Echoed(std::string_view text) const override;
  std::string Ask(std::string_view prompt, std::size_t longest) override;
  void CursorToLineStart() override;
  void RestoreCursor() override;
  void WriteDiagnostic(std::string_view bytes) override { device_.WriteError(bytes); }

 private:
  ConsoleDevice& device_;
  OutputBuffer output_;
  KeyboardLineReader keyboard_;
  bool cursor_hidden_ = false;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_CONSOLE_CORE_H_
