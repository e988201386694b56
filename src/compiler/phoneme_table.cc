#include "compiler/phoneme_table.h"

namespace syllabra {

std::optional<char> LookupPhoneme(std::string_view pair) {
  if (pair.size() != 2) return std::nullopt;
  const char code = PhonemeCode(pair[0], pair[1]);
  if (code == 0) return std::nullopt;
  return code;
}

}  // namespace syllabra
