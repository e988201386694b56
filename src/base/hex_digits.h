#ifndef COMPILE_BASE_HEX_DIGITS_H_
#define COMPILE_BASE_HEX_DIGITS_H_

#include <string>

namespace syllabra {

// Writes `byte` as two upper-case hex digits, as listings, escapes and
// percent-encoded URIs show a byte.
inline void AppendHexDigits(std::string& text, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 15];
}

}  // namespace syllabra

#endif  // COMPILE_BASE_HEX_DIGITS_H_
