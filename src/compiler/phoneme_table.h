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

}  // namespace syllabra

#endif  // COMPILE_COMPILER_PHONEME_TABLE_H_
