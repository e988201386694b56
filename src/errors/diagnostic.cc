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
constexpr std::string_view kReset = "\x1b[m\x1b[K";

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

// The bytes of one character as a terminal is shown it.
std::string ShownByte(char c, DiagnosticStyle style) {
  return style.escape_controls ? ShownOnTerminal(std::string_view(&c, 1), style.high_controls)
                               : std::string(1, c);
}

std::string Shown(std::string_view text, DiagnosticStyle style) {
  return style.escape_controls ? ShownOnTerminal(text, style.high_controls) : std::string(text);
}

}  // namespace

std::string ShownOnTerminal(std::string_view text, bool high_controls) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);  // "^@" to "^_", and "^?"
    } else if (high_controls && byte >= 128 && byte < 160) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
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
  const std::size_t before = column == 0 ? 0 : column - 1;
  for (std::size_t i = 0; i < before; ++i) {
    if (i < line.size() && line[i] == '\t') {
      text += '\t';
    } else {
      // An escaped byte is as wide as its notation.
      const std::size_t width = i < line.size() ? ShownByte(line[i], style).size() : 1;
      text.append(width, ' ');
    }
  }
  if (style.colour) text += kGreen;
  text += '^';
  if (style.colour) text += kReset;
  text += '\n';
  return text;
}

}  // namespace syllabra
