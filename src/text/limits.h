#ifndef COMPILE_TEXT_LIMITS_H_
#define COMPILE_TEXT_LIMITS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/grouped_number.h"

namespace syllabra {

// The synthesizer's limits, which a run keeps and every message that
// states them is built from, and the one limit of the program's own.

// The rules of one source: slots 0 to kMostRules - 1.
inline constexpr std::size_t kMostRules = 2001;

// The synthesizer's text memory, in bytes.
inline constexpr std::size_t kTextStoreBytes = 32768;

// What a stored text costs beyond its characters.
inline constexpr std::size_t kStoredTextOverhead = 2;

// A text of n characters costs n + 2 bytes of the store while held; an
// empty one, none.
constexpr std::size_t CostOfStoredText(std::size_t length) {
  return length == 0 ? 0 : length + kStoredTextOverhead;
}

// An existing file larger than this is not written in place: all of its
// old content is held in memory to be put back on a failure. An object
// file is a few tens of KiB at the most.
inline constexpr std::uint64_t kMostWrittenInPlace = std::uint64_t{1} << 20;
static_assert(kMostWrittenInPlace % (std::uint64_t{1} << 20) == 0, "said in whole MiB");

// The limits as the messages write them: "2001", "32,768 bytes", "1 MiB".
inline std::string MostRulesWords() { return std::to_string(kMostRules); }
inline std::string TextStoreWords() { return Grouped(kTextStoreBytes) + " bytes"; }
inline std::string MostWrittenInPlaceWords() {
  return std::to_string(kMostWrittenInPlace >> 20) + " MiB";
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_LIMITS_H_
