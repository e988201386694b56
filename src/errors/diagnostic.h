#ifndef COMPILE_ERRORS_DIAGNOSTIC_H_
#define COMPILE_ERRORS_DIAGNOSTIC_H_

#include <cstddef>
#include <string>
#include <string_view>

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
  // The terminal takes 128 to 159 for control characters too, as one of
  // ISO 8859 does; a console of a DOS code page shows them as letters.
  bool high_controls = true;
};

// `text` with every control character (0 to 31 but the tab, 127, and with
// `high_controls` 128 to 159) in caret notation ("^[" for ESC, "^?" for
// 127) or, above 127, in \x notation ("\x9b"); every other byte as it is.
std::string ShownOnTerminal(std::string_view text, bool high_controls);

// The program's name, the place of a diagnostic that has no place in a file.
inline constexpr std::string_view kProgramName = "compile";

// "file:line:column", "file:line" or "file": column and line 0 leave them out.
std::string DiagnosticPlace(std::string_view file, std::size_t line = 0, std::size_t column = 0);

// One diagnostic line, with its line end: "place: error: message\n". With
// `escape_controls`, the place and the message are shown escaped.
std::string DiagnosticLine(std::string_view place, Severity severity, std::string_view message,
                           DiagnosticStyle style);

// The source line as written and a caret line under the 1-based byte
// `column`, each with a line end. Tabs before the column are kept in the
// caret line so that the caret stands under its byte, also when the line is
// shown escaped.
std::string SourceExcerpt(std::string_view line, std::size_t column, DiagnosticStyle style);

}  // namespace syllabra

#endif  // COMPILE_ERRORS_DIAGNOSTIC_H_
