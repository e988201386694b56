#ifndef COMPILE_TEXT_HEX_DIGITS_H_
#define COMPILE_TEXT_HEX_DIGITS_H_

#include <string>

namespace syllabra {

// The case of the digits a to f. Upper case is the program's own, as
// listings, hovers and percent-encoded URIs show a byte; a terminal's
// escapes have always been written in lower case ("\x9b"), and stay so.
enum class HexCase { kUpper, kLower };

// Writes `byte` as two hex digits.
inline void AppendHexDigits(std::string& text, unsigned char byte,
                            HexCase letters = HexCase::kUpper) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  text += digits[byte >> 4];
  text += digits[byte & 15];
}

// The value of the hex digit `c`, in either case; -1 for any other byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_HEX_DIGITS_H_
