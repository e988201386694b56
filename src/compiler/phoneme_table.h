#ifndef COMPILE_COMPILER_PHONEME_TABLE_H_
#define COMPILE_COMPILER_PHONEME_TABLE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace syllabra {

// The 40 phoneme names with their one-character codes, stored as one text of
// three characters an entry: two for the name, one for the code. The order
// is the synthesizer's; entry 40 turns two blanks into one.
inline constexpr std::string_view kPhonemeTable =
    "AAzAEyAHxAOwAWvAXuAYtCHsDHrDX<EHqEIpERoEYnIHmIX{IYlJHkKX>NXjNYiOWhOYgPX`"
    "SHdTHcTX_UHbUWaWH#YY$ZH%AU@EU^UO&EW*HR+RR!LN?   ";

namespace phoneme_index {

// A name's characters are capitals or blanks: 27 of them, numbered here.
inline constexpr std::size_t kNameCharacters = 27;
inline constexpr std::size_t kNotInAName = kNameCharacters;
inline constexpr std::size_t kPairs = kNameCharacters * kNameCharacters;

constexpr std::size_t NameCharacterNumber(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::size_t>(c - 'A');
  return c == ' ' ? 26 : kNotInAName;
}

// The code of every pair of name characters, first character major; 0 where
// no entry has that name (no code is 0). Built from kPhonemeTable in steps
// of three, so a code and the next name are never read together as a name;
// the build fails if two entries had the same name or a name another
// character.
constexpr std::array<char, kPairs> BuildPairCodes() {
  std::array<char, kPairs> codes{};
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    const std::size_t first = NameCharacterNumber(kPhonemeTable[entry]);
    const std::size_t second = NameCharacterNumber(kPhonemeTable[entry + 1]);
    // Out of range or already set: not a constant expression, so no build.
    std::size_t index = first * kNameCharacters + second;
    if (first == kNotInAName || second == kNotInAName || codes.at(index) != 0) index = codes.size();
    codes.at(index) = kPhonemeTable[entry + 2];
  }
  return codes;
}

inline constexpr std::array<char, kPairs> kPairCodes = BuildPairCodes();

}  // namespace phoneme_index

// The code of the phoneme named by `first` and `second`, compared byte for
// byte and case-sensitively; 0 when no entry has that name.
constexpr char PhonemeCode(char first, char second) {
  using phoneme_index::kNameCharacters;
  using phoneme_index::NameCharacterNumber;
  const std::size_t a = NameCharacterNumber(first);
  const std::size_t b = NameCharacterNumber(second);
  if (a == phoneme_index::kNotInAName || b == phoneme_index::kNotInAName) return 0;
  return phoneme_index::kPairCodes[a * kNameCharacters + b];
}

// The code of the phoneme named by the two characters of `pair`; nothing
// when no entry has that name.
std::optional<char> LookupPhoneme(std::string_view pair);

// The way back: the name of the entry whose code is `code` (two blanks for
// the blank), read from the same table; nothing when no entry has it.
std::optional<std::string_view> PhonemeName(char code);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_PHONEME_TABLE_H_
