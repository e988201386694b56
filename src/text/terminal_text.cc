/*
 * Turns raw bytes into printable text by walking a string from front to back, copying or escaping
 * one character at a time. A length of 0 from Utf8SequenceAt marks a byte that begins no valid
 * sequence: that byte alone is escaped and the walk resumes at the next one, so it cannot stall.
 */
#include "text/terminal_text.h"

#include "text/hex_digits.h"
#include "text/utf8.h"

namespace syllabra {
namespace {

// Flipping bit 6 takes 27 to 91, giving "^[", and 127 to 63, giving "^?".
void AppendCaret(std::string& shown, unsigned char byte) {
  shown += '^';
  shown += static_cast<char>(byte ^ 0x40);  // "^@" to "^_", and "^?"
}

void AppendHex(std::string& shown, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    shown += "\\x";
    AppendHexDigits(shown, byte, HexCase::kLower);
  }
}

bool IsLowControl(unsigned char byte) { return (byte < 32 && byte != '\t') || byte == 127; }

}  // namespace

// A broken UTF-8 byte counts as 1, in step with the single byte that ShownOnTerminal escapes
// there.
std::size_t CharacterLength(std::string_view text, std::size_t at, TerminalCharacters characters) {
  if (characters != TerminalCharacters::kUtf8) return 1;
  char32_t code_point = 0;
  const std::size_t length = Utf8SequenceAt(text, at, code_point);
  return length == 0 ? 1 : length;
}

std::string ShownOnTerminal(std::string_view text, TerminalCharacters characters) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // Unsigned, because where char is signed a byte such as 0xE9 would be negative and pass the
    // test for ASCII below.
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
        char32_t code_point = 0;
        const std::size_t length = Utf8SequenceAt(text, at, code_point);
        if (length == 0) {
          AppendHex(shown, text.substr(at, 1));
          ++at;
        } else {
          const std::string_view character = text.substr(at, length);
          // ASCII was handled above, so only U+0080 to U+009F get here: U+009B, the bytes C2 9B,
          // becomes "\xc2\x9b".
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

// Unlike ShownOnTerminal, this leaves control characters as they are, since they are valid UTF-8.
std::string Utf8WithHexEscapes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code_point = 0;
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
