#include "text/terminal_text.h"

#include <cstdint>

namespace syllabra {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at`, and its code point; 0
// when the byte there begins none (a continuation byte, C0, C1 or F5 to FF
// as a first byte, a sequence cut short, an overlong form, a surrogate or a
// code point above U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::uint32_t& code_point) {
  const auto first = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (first < 0x80) {
    code_point = first;
    return 1;
  }
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    lowest = 0x80;
    code_point = first & 0x1Fu;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    lowest = 0x800;
    code_point = first & 0x0Fu;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    lowest = 0x10000;
    code_point = first & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return 0;
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  if (code_point < lowest || surrogate || code_point > 0x10FFFF) return 0;
  return length;
}

void AppendCaret(std::string& shown, unsigned char byte) {
  shown += '^';
  shown += static_cast<char>(byte ^ 0x40);  // "^@" to "^_", and "^?"
}

void AppendHex(std::string& shown, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    shown += "\\x";
    shown += kHexDigits[byte >> 4];
    shown += kHexDigits[byte & 15];
  }
}

bool IsLowControl(unsigned char byte) { return (byte < 32 && byte != '\t') || byte == 127; }

}  // namespace

std::size_t CharacterLength(std::string_view text, std::size_t at, TerminalCharacters characters) {
  if (characters != TerminalCharacters::kUtf8) return 1;
  std::uint32_t code_point = 0;
  const std::size_t length = Utf8SequenceAt(text, at, code_point);
  return length == 0 ? 1 : length;
}

std::string ShownOnTerminal(std::string_view text, TerminalCharacters characters) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (IsLowControl(byte)) {
      AppendCaret(shown, byte);
      ++at;
      continue;
    }
    if (byte < 128) {
      shown += text[at++];
      continue;
    }
    switch (characters) {
      case TerminalCharacters::kCodePage:
        shown += text[at++];
        break;
      case TerminalCharacters::kSingleByte:
        if (byte < 160) {
          AppendHex(shown, text.substr(at, 1));
        } else {
          shown += text[at];
        }
        ++at;
        break;
      case TerminalCharacters::kUtf8: {
        std::uint32_t code_point = 0;
        const std::size_t length = Utf8SequenceAt(text, at, code_point);
        if (length == 0) {
          AppendHex(shown, text.substr(at, 1));
          ++at;
        } else {
          const std::string_view character = text.substr(at, length);
          if (code_point < 0xA0) {
            AppendHex(shown, character);  // a C1 control, written in UTF-8
          } else {
            shown += character;
          }
          at += length;
        }
        break;
      }
    }
  }
  return shown;
}

std::string Utf8WithHexEscapes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t code_point = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, code_point);
    if (length == 0) {
      AppendHex(text, bytes.substr(at, 1));
      ++at;
    } else {
      text += bytes.substr(at, length);
      at += length;
    }
  }
  return text;
}

}  // namespace syllabra
