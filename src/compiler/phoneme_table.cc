#include "compiler/phoneme_table.h"

#include <cstddef>

namespace syllabra {

// The order is the synthesizer's; entry 40 turns two blanks into one.
const std::string_view kPhonemeTable =
    "AAzAEyAHxAOwAWvAXuAYtCHsDHrDX<EHqEIpERoEYnIHmIX{IYlJHkKX>NXjNYiOWhOYgPX`"
    "SHdTHcTX_UHbUWaWH#YY$ZH%AU@EU^UO&EW*HR+RR!LN?   ";

std::optional<char> LookupPhoneme(std::string_view pair) {
  if (pair.size() != 2) return std::nullopt;
  // Steps of three from the start, so a code and the next name are never
  // read together as a name.
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    if (kPhonemeTable.substr(entry, 2) == pair) return kPhonemeTable[entry + 2];
  }
  return std::nullopt;
}

std::optional<std::string_view> PhonemeName(char code) {
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    if (kPhonemeTable[entry + 2] == code) return kPhonemeTable.substr(entry, 2);
  }
  return std::nullopt;
}

}  // namespace syllabra
