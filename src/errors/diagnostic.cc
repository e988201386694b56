#include "errors/diagnostic.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace syllabra {
namespace {

// gcc's own escape sequences, so that terminals and log viewers that know
// gcc's colours show these the same way.
constexpr std::string_view kBold = "\x1b[01m\x1b[K";
constexpr std::string_view kRed = "\x1b[01;31m\x1b[K";
constexpr std::string_view kMagenta = "\x1b[01;35m\x1b[K";
constexpr std::string_view kCyan = "\x1b[01;36m\x1b[K";
constexpr std::string_view kGreen = "\x1b[01;32m\x1b[K";
// A fix-it's text: gcc's green, not bold.
constexpr std::string_view kFixIt = "\x1b[32m\x1b[K";
constexpr std::string_view kReset = "\x1b[m\x1b[K";

std::string_view SeverityColour(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return kRed;
    case Severity::kWarning:
      return kMagenta;
    case Severity::kNote:
      return kCyan;
  }
  return kRed;
}

// Appends the blanks, and the tabs as written, that put what follows under
// the byte `before` (0-based) of `line` as standard error of `style` shows
// it.
void AppendIndent(std::string& out, std::string_view line, std::size_t before,
                  DiagnosticStyle style) {
  if (!style.escape_controls) {
    // Off a terminal every byte is shown as it is, one column: blanks, with
    // the line's tabs put back.
    const std::size_t at = out.size();
    out.append(before, ' ');
    const std::size_t written = std::min(before, line.size());
    for (std::size_t i = line.find('\t'); i < written; i = line.find('\t', i + 1)) {
      out[at + i] = '\t';
    }
    return;
  }
  std::size_t i = 0;
  while (i < before) {
    if (i >= line.size()) {
      out.append(before - i, ' ');
      break;
    }
    if (line[i] == '\t') {
      out += '\t';
      ++i;
    } else {
      // An escaped character is as wide as its notation; one the terminal
      // shows as it is, one column, whatever its bytes.
      const std::size_t length = CharacterLength(line, i, style.characters);
      const std::string_view character = line.substr(i, length);
      const std::string shown = Shown(character, style);
      out.append(shown == character ? 1 : shown.size(), ' ');
      i += length;
    }
  }
}

// Appends what follows a diagnostic line's place: ": error: message\n",
// the message shown with `tail` after it.
void AppendAfterPlace(std::string& out, Severity severity, std::string_view message,
                      DiagnosticStyle style, std::string_view tail) {
  out += ':';
  if (style.colour) out += kReset;
  out += ' ';
  if (style.colour) out += SeverityColour(severity);
  out += SeverityWord(severity);
  out += ':';
  if (style.colour) out += kReset;
  out += ' ';
  if (tail.empty() || !style.escape_controls) {
    AppendShown(out, message, style);
    out += tail;
  } else {
    // Escaped as one text, as a message written whole would be.
    AppendShown(out, std::string(message) + std::string(tail), style);
  }
  out += '\n';
}

// Appends `number` in decimal.
void AppendNumber(std::string& out, std::size_t number) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace

std::string_view SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  return "error";
}

std::string Shown(std::string_view text, DiagnosticStyle style) {
  return style.escape_controls ? ShownOnTerminal(text, style.characters) : std::string(text);
}

void AppendShown(std::string& out, std::string_view text, DiagnosticStyle style) {
  if (style.escape_controls) {
    out += ShownOnTerminal(text, style.characters);
  } else {
    out += text;
  }
}

std::string DiagnosticPlace(std::string_view file, std::size_t line, std::size_t column) {
  std::string place;
  AppendDiagnosticPlace(place, file, line, column);
  return place;
}

void AppendDiagnosticPlace(std::string& out, std::string_view file, std::size_t line,
                           std::size_t column) {
  out += file;
  if (line != 0) {
    out += ':';
    AppendNumber(out, line);
    if (column != 0) {
      out += ':';
      AppendNumber(out, column);
    }
  }
}

std::string DiagnosticLine(std::string_view place, Severity severity, std::string_view message,
                           DiagnosticStyle style) {
  std::string text;
  AppendDiagnosticLine(text, place, severity, message, style);
  return text;
}

void AppendDiagnosticLine(std::string& out, std::string_view place, Severity severity,
                          std::string_view message, DiagnosticStyle style,
                          std::string_view message_tail) {
  if (style.colour) out += kBold;
  AppendShown(out, place, style);
  AppendAfterPlace(out, severity, message, style, message_tail);
}

void AppendDiagnosticLine(std::string& out, const DiagnosticAt& at, Severity severity,
                          std::string_view message, DiagnosticStyle style,
                          std::string_view message_tail) {
  if (style.escape_controls) {
    // The place is escaped whole, as a name written with its numbers.
    AppendDiagnosticLine(out, DiagnosticPlace(at.file, at.line, at.column), severity, message,
                         style, message_tail);
    return;
  }
  if (style.colour) out += kBold;
  AppendDiagnosticPlace(out, at.file, at.line, at.column);
  AppendAfterPlace(out, severity, message, style, message_tail);
}

std::string SourceExcerpt(std::string_view line, std::size_t column, DiagnosticStyle style) {
  std::string text;
  AppendSourceExcerpt(text, line, column, style);
  return text;
}

void AppendSourceExcerpt(std::string& out, std::string_view line, std::size_t column,
                         DiagnosticStyle style) {
  AppendShown(out, line, style);
  out += '\n';
  AppendIndent(out, line, column == 0 ? 0 : column - 1, style);
  if (style.colour) out += kGreen;
  out += '^';
  if (style.colour) out += kReset;
  out += '\n';
}

std::string FixItLine(std::string_view line, std::size_t column, std::string_view replacement,
                      DiagnosticStyle style) {
  std::string text;
  AppendFixItLine(text, line, column, replacement, style);
  return text;
}

void AppendFixItLine(std::string& out, std::string_view line, std::size_t column,
                     std::string_view replacement, DiagnosticStyle style) {
  AppendIndent(out, line, column == 0 ? 0 : column - 1, style);
  if (style.colour) out += kFixIt;
  AppendShown(out, replacement, style);
  if (style.colour) out += kReset;
  out += '\n';
}

}  // namespace syllabra
