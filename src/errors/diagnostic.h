#ifndef COMPILE_ERRORS_DIAGNOSTIC_H_
#define COMPILE_ERRORS_DIAGNOSTIC_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text/terminal_text.h"

namespace syllabra {

// Diagnostics for editors and build tools, in the GNU format that gcc and
// clang write: "place: severity: message". They go to standard error and
// never change what standard output receives.
enum class Severity { kError, kWarning, kNote };

// Colour as gcc shows it (error red, warning magenta, note cyan, the caret
// green); only on a terminal and without NO_COLOR, which the host decides.
struct DiagnosticStyle {
  bool colour = false;
  // Standard error is a terminal: names and rules come from files and are
  // shown with their control characters escaped, never obeyed.
  bool escape_controls = false;
  // How that terminal takes the bytes above 127.
  TerminalCharacters characters = TerminalCharacters::kSingleByte;
};

// `text`, a name or rule from outside the program, as standard error of
// `style` shows it: escaped for its terminal, or every byte as it is.
std::string Shown(std::string_view text, DiagnosticStyle style);
void AppendShown(std::string& out, std::string_view text, DiagnosticStyle style);

// The program's name, the place of a diagnostic that has no place in a file.
inline constexpr std::string_view kProgramName = "compile";

// "file:line:column", "file:line" or "file": column and line 0 leave them out.
std::string DiagnosticPlace(std::string_view file, std::size_t line = 0, std::size_t column = 0);
void AppendDiagnosticPlace(std::string& out, std::string_view file, std::size_t line = 0,
                           std::size_t column = 0);

// A place in a file, as DiagnosticPlace writes it.
struct DiagnosticAt {
  std::string_view file;
  std::size_t line = 0;
  std::size_t column = 0;
};

// "error", "warning" or "note", as a diagnostic names the severity.
std::string_view SeverityWord(Severity severity);

// One diagnostic line, with its line end: "place: error: message\n". With
// `escape_controls`, the place and the message are shown escaped.
std::string DiagnosticLine(std::string_view place, Severity severity, std::string_view message,
                           DiagnosticStyle style);

// The Append functions add the same bytes to `out`, so that many
// diagnostics are written into one text without a text of their own each.
// `message_tail` is shown after the message, as part of it.
void AppendDiagnosticLine(std::string& out, std::string_view place, Severity severity,
                          std::string_view message, DiagnosticStyle style,
                          std::string_view message_tail = {});
void AppendDiagnosticLine(std::string& out, const DiagnosticAt& at, Severity severity,
                          std::string_view message, DiagnosticStyle style,
                          std::string_view message_tail = {});

// The source line as written and a caret line under the 1-based byte
// `column`, each with a line end. Tabs before the column are kept in the
// caret line so that the caret stands under its byte, also when the line is
// shown escaped.
std::string SourceExcerpt(std::string_view line, std::size_t column, DiagnosticStyle style);
void AppendSourceExcerpt(std::string& out, std::string_view line, std::size_t column,
                         DiagnosticStyle style);

// gcc's fix-it line, for under the caret line of `line`: the `replacement`
// that a certain fix writes, from the 1-based byte `column` where it goes,
// placed as the caret is; with its line end.
std::string FixItLine(std::string_view line, std::size_t column, std::string_view replacement,
                      DiagnosticStyle style);
void AppendFixItLine(std::string& out, std::string_view line, std::size_t column,
                     std::string_view replacement, DiagnosticStyle style);

}  // namespace syllabra

#endif  // COMPILE_ERRORS_DIAGNOSTIC_H_
