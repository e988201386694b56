#ifndef COMPILE_COMPILER_PHONEME_TABLE_H_
#define COMPILE_COMPILER_PHONEME_TABLE_H_

#include <optional>
#include <string_view>

namespace syllabra {

// The 40 phoneme names with their one-character codes, stored as one text of
// three characters an entry: two for the name, one for the code.
extern const std::string_view kPhonemeTable;

// The code of the phoneme named by the two characters of `pair`, compared
// byte for byte and case-sensitively; nothing when no entry has that name.
std::optional<char> LookupPhoneme(std::string_view pair);

// The way back: the name of the entry whose code is `code` (two blanks for
// the blank), read from the same table; nothing when no entry has it.
std::optional<std::string_view> PhonemeName(char code);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_PHONEME_TABLE_H_
