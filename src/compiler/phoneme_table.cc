#include "compiler/phoneme_table.h"

namespace syllabra {

std::optional<char> LookupPhoneme(std::string_view pair) {
  if (pair.size() != 2) return std::nullopt;
  const char code = PhonemeCode(pair[0], pair[1]);
  if (code == 0) return std::nullopt;
  return code;
}

std::optional<std::string_view> PhonemeName(char code) {
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    if (kPhonemeTable[entry + 2] == code) return kPhonemeTable.substr(entry, 2);
  }
  return std::nullopt;
}

}  // namespace syllabra
