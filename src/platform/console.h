#ifndef COMPILE_PLATFORM_CONSOLE_H_
#define COMPILE_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "errors/diagnostic.h"

namespace syllabra {

// Standard output, the keyboard and the terminal's cursor.
class Console {
 public:
  virtual ~Console() = default;

  // Writes `bytes` to standard output. Output may be held in a buffer until
  // Flush; on a terminal each call is written at once, as one write. Raises
  // the error of a failed write (also of earlier buffered bytes).
  virtual void Write(std::string_view bytes) = 0;

  // Writes out whatever Write holds back. Raises the error of a failed write.
  virtual void Flush() = 0;

  // `text`, a file name or rule that came from outside the program, as this
  // console shows it: on a terminal with every control character in caret
  // or \x notation (0 to 31 but the tab, and 127; and the C1 controls as
  // the terminal's characters have them, ShownOnTerminal), so that a file
  // cannot drive the terminal; elsewhere every byte as it is.
  virtual std::string Echoed(std::string_view text) const = 0;

  // Writes `prompt` as echoed text (it may hold a file name), flushes
  // standard output and reads one answer from the keyboard: the characters
  // typed before Enter, unchanged and whole; empty at the end of input.
  // When the keyboard is a terminal and standard output is not, the
  // terminal shows the prompt too. Then moves the output to the line below
  // the answer. Raises error 14 when the answer holds more than `longest`
  // characters, having read no more of it than that.
  virtual std::string Ask(std::string_view prompt, std::size_t longest) = 0;

  // Reads up to `buffer.size()` bytes of standard input as they come, raw
  // and unbuffered, for a mode that speaks a protocol there; 0 at the end
  // of input. Not for use after Ask, which may hold bytes back. Raises the
  // error of a failure to read.
  virtual std::size_t ReadInput(std::span<char> buffer) = 0;

  // Moves the cursor of the terminal to column 1 of its row and hides it,
  // when standard output is that terminal; does nothing otherwise.
  virtual void CursorToLineStart() = 0;

  // Shows the cursor again if CursorToLineStart hid it. Never raises.
  virtual void RestoreCursor() = 0;

  // Writes to standard error: diagnostics, and a report that standard
  // output failed to take. Never raises: there is nowhere left to report to.
  virtual void WriteDiagnostic(std::string_view bytes) = 0;

  // How diagnostics are shown: coloured when standard error is a terminal
  // and the NO_COLOR convention does not forbid it, with the control
  // characters of names and rules escaped when it is a terminal. Never
  // raises.
  virtual DiagnosticStyle StyleOfDiagnostics() = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_CONSOLE_H_
