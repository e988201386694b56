#ifndef COMPILE_TEXT_LATIN1_H_
#define COMPILE_TEXT_LATIN1_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace syllabra {

// The synthesizer's bytes as UTF-8 text, byte b as U+00b, so that every
// byte has its own character and nothing is lost: for the documents and
// protocols that take only text.
inline std::string Latin1AsUtf8(std::string_view bytes) {
  // Mostly ASCII, which stands as it is: copied whole up to each byte
  // that is not.
  std::string text;
  text.reserve(bytes.size());
  std::size_t plain = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) continue;
    text.append(bytes, plain, i - plain);
    AppendUtf8(text, byte);
    plain = i + 1;
  }
  text.append(bytes, plain, bytes.size() - plain);
  return text;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_LATIN1_H_
