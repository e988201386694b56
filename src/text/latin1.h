#ifndef COMPILE_TEXT_LATIN1_H_
#define COMPILE_TEXT_LATIN1_H_

#include <string>
#include <string_view>

#include "text/utf8.h"

namespace syllabra {

// The synthesizer's bytes as UTF-8 text, byte b as U+00b, so that every
// byte has its own character and nothing is lost: for the documents and
// protocols that take only text.
inline std::string Latin1AsUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    AppendUtf8(text, static_cast<unsigned char>(c));
  }
  return text;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_LATIN1_H_
