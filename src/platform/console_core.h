#ifndef COMPILE_PLATFORM_CONSOLE_CORE_H_
#define COMPILE_PLATFORM_CONSOLE_CORE_H_

#include <optional>
#include <string>
#include <string_view>

#include "errors/diagnostic.h"
#include "errors/fatal_error.h"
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
  // Whether the terminal has C1 control characters: a terminal of ISO 8859
  // takes the bytes 128 to 159 for them, one of UTF-8 the characters U+0080
  // to U+009F (the locale tells which); a console of a DOS code page has
  // none, and shows every byte above 127 as a letter.
  virtual bool TerminalHasHighControls() const = 0;

  // The value of the environment variable `name`, empty when it is unset.
  // A device without an environment has the C locale.
  virtual std::string EnvironmentVariable(std::string_view /*name*/) const { return {}; }

  // Writes all of `bytes` to standard output; gives nothing, or the error
  // of the failure.
  virtual std::optional<FatalError> WriteOutput(std::string_view bytes) = 0;

  // How diagnostics on standard error are shown: in colour when it is a
  // terminal, NO_COLOR is not set and TERM is not "dumb"; escaped when it
  // is a terminal.
  virtual DiagnosticStyle StyleOfDiagnostics() const = 0;

  // Writes to standard error. Never raises.
  virtual void WriteError(std::string_view bytes) = 0;

  // Writes to the terminal that the keyboard is: a prompt that standard
  // output does not show there, or shows no longer. Never raises.
  virtual void WriteToKeyboardTerminal(std::string_view bytes) = 0;

  // Whether standard error is where standard output goes: the same terminal
  // or the same open file. Never raises.
  virtual bool ErrorJoinsOutput() const { return false; }

  // Moves the cursor of standard output's terminal to column 1 of its row
  // and hides it; shows it again. Called only while standard output is a
  // terminal. Never raise.
  virtual void HideCursorAtLineStart() = 0;
  virtual void ShowCursor() = 0;
};

// How a terminal whose locale variables hold these values takes its bytes:
// the first of them that is set and not empty names the locale, as POSIX
// reads them, and a locale whose codeset is UTF-8 ("en_US.UTF-8",
// "C.utf8") takes UTF-8; any other, single bytes.
TerminalCharacters CharactersOfLocale(std::string_view lc_all, std::string_view lc_ctype,
                                      std::string_view lang);

// The console as every host has it, over that host's device: output held
// back unless it goes to a terminal, answers read whole within a limit, the
// cursor hidden only on standard output's terminal and shown again, and
// echoed names and rules escaped only there.
// Held back off a terminal, so that a pipe or a log receives the output in
// a few writes; written through on one, so that the progress line moves.
inline OutputHolding HoldingFor(const ConsoleDevice& device) {
  return device.OutputIsTerminal() ? OutputHolding::kWrittenThrough : OutputHolding::kHeldBack;
}

class ConsoleCore final : public Console {
 public:
  // Held back, Write keeps the bytes until Flush or until a buffer is full;
  // written through, each Write is one write to the device.
  ConsoleCore(ConsoleDevice& device, KeyboardBytes& keyboard, OutputHolding output);
  ~ConsoleCore() override;
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;

  void Write(std::string_view bytes) override { output_.Write(bytes); }
  void Flush() override { output_.Flush(); }
  std::string Echoed(std::string_view text) const override;
  std::string Ask(std::string_view prompt, std::size_t longest) override;
  std::size_t ReadInput(std::span<char> buffer) override { return input_.ReadSome(buffer); }
  void CursorToLineStart() override;
  void RestoreCursor() override;
  void WriteDiagnostic(std::string_view bytes) override;
  DiagnosticStyle StyleOfDiagnostics() override;

  // Shows the prompt being answered once more on the keyboard's terminal,
  // as after the run was stopped and resumed there. Never raises.
  void ShowPromptAgain();

 private:
  // How the terminals of this run take their bytes; read once.
  TerminalCharacters Characters() const;

  ConsoleDevice& device_;
  mutable std::optional<TerminalCharacters> characters_;
  OutputBuffer output_;
  KeyboardBytes& input_;
  KeyboardLineReader keyboard_;
  bool cursor_hidden_ = false;
  // The last bytes that reached standard output and standard error, and
  // which came last, so that a diagnostic always begins a line.
  char last_output_byte_ = '\n';
  char last_error_byte_ = '\n';
  bool output_came_last_ = false;
  // The prompt as the keyboard's terminal shows it, while it is answered.
  std::string waiting_prompt_;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_CONSOLE_CORE_H_
