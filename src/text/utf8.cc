/*
 * Turns UTF-8 bytes into code points and back. Utf8SequenceAt judges a single sequence, and
 * DecodeUtf8 walks its input with it, stepping over one byte whenever it returns 0, so the walk
 * reaches the end of damaged text too. EncodeUtf8 goes the other way, handing each code point to
 * AppendUtf8, which picks the number of bytes from the value alone.
 */
#include "text/utf8.h"

namespace syllabra {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// `at` must lie inside `text`, since the first byte is read before any check. `code_point` may
// hold a partial value when 0 is returned.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code_point) {
  const auto first = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t lowest = 0;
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
  // Subtracting keeps the test free of overflow, as `at` is below the size.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return 0;
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // E0 80 80 decodes to 0, below 0x800, so it is overlong; F4 90 80 80 gives 0x110000, past the
  // end.
  if (code_point < lowest || surrogate || code_point > 0x10FFFF) return 0;
  return length;
}

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t code_point = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, code_point);
    text.push_back(length == 0 ? kReplacement : code_point);
    at += length == 0 ? 1 : length;
  }
  return text;
}

void AppendUtf8(std::string& bytes, char32_t c) {
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xC0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xE0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char32_t c : text) AppendUtf8(bytes, c);
  return bytes;
}

}  // namespace syllabra
