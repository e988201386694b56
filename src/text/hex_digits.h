#ifndef COMPILE_TEXT_HEX_DIGITS_H_
#define COMPILE_TEXT_HEX_DIGITS_H_

#include <string>

namespace syllabra {

// Writes `byte` as two upper-case hex digits, as listings, escapes and
// percent-encoded URIs show a byte.
inline void AppendHexDigits(std::string& text, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 15];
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
