#ifndef COMPILE_PLATFORM_CONSOLE_H_
#define COMPILE_PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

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

  // Flushes standard output, then reads one answer from the keyboard: the
  // characters typed before Enter, at most 127 of them, unchanged; empty at
  // the end of input. Then moves the output to the line below the answer.
  virtual std::string ReadKeyboardLine() = 0;

  // Moves the cursor of the terminal to column 1 of its row and hides it.
  // Acts on the terminal itself, never through standard output; does nothing
  // when there is no terminal.
  virtual void CursorToLineStart() = 0;

  // Shows the cursor again if CursorToLineStart hid it. Never raises.
  virtual void RestoreCursor() = 0;

  // Writes to standard error: diagnostics, and a report that standard
  // output failed to take. Never raises: there is nowhere left to report to.
  virtual void WriteDiagnostic(std::string_view bytes) = 0;

  // Whether diagnostics may be coloured: standard error is a terminal and
  // the NO_COLOR convention does not forbid it. Never raises.
  virtual bool DiagnosticsInColour() = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_CONSOLE_H_
