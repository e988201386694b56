#include "errors/diagnostic.h"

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

// The blanks, and the tabs as written, that put what follows under the byte
// `before` (0-based) of `line` as standard error of `style` shows it.
std::string Indent(std::string_view line, std::size_t before, DiagnosticStyle style) {
  std::string text;
  text.reserve(before);
  std::size_t i = 0;
  while (i < before) {
    if (i >= line.size()) {
      text.append(before - i, ' ');
      break;
    }
    if (line[i] == '\t') {
      text += '\t';
      ++i;
    } else if (!style.escape_controls) {
      // Off a terminal every byte is shown as it is, one column.
      text += ' ';
      ++i;
    } else {
      // An escaped character is as wide as its notation; one the terminal
      // shows as it is, one column, whatever its bytes.
      const std::size_t length =
          style.escape_controls ? CharacterLength(line, i, style.characters) : 1;
      const std::string_view character = line.substr(i, length);
      const std::string shown = Shown(character, style);
      text.append(shown == character ? 1 : shown.size(), ' ');
      i += length;
    }
  }
  return text;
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

std::string DiagnosticPlace(std::string_view file, std::size_t line, std::size_t column) {
  std::string place(file);
  if (line != 0) {
    place += ':';
    place += std::to_string(line);
    if (column != 0) {
      place += ':';
      place += std::to_string(column);
    }
  }
  return place;
}

std::string DiagnosticLine(std::string_view place, Severity severity, std::string_view message,
                           DiagnosticStyle style) {
  std::string text;
  if (style.colour) text += kBold;
  text += Shown(place, style);
  text += ':';
  if (style.colour) text += kReset;
  text += ' ';
  if (style.colour) text += SeverityColour(severity);
  text += SeverityWord(severity);
  text += ':';
  if (style.colour) text += kReset;
  text += ' ';
  text += Shown(message, style);
  text += '\n';
  return text;
}

std::string SourceExcerpt(std::string_view line, std::size_t column, DiagnosticStyle style) {
  std::string text = Shown(line, style);
  text += '\n';
  text += Indent(line, column == 0 ? 0 : column - 1, style);
  if (style.colour) text += kGreen;
  text += '^';
  if (style.colour) text += kReset;
  text += '\n';
  return text;
}

std::string FixItLine(std::string_view line, std::size_t column, std::string_view replacement,
                      DiagnosticStyle style) {
  std::string text = Indent(line, column == 0 ? 0 : column - 1, style);
  if (style.colour) text += kFixIt;
  text += Shown(replacement, style);
  if (style.colour) text += kReset;
  text += '\n';
  return text;
}

}  // namespace syllabra
