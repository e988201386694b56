#ifndef COMPILE_DRIVER_MEMORY_RUN_H_
#define COMPILE_DRIVER_MEMORY_RUN_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_store.h"

namespace syllabra {

// What a whole run of the program in memory gave.
struct MemoryRun {
  int status = 0;
  std::string report;                  // what standard output received
  std::optional<std::string> object;   // the object file put in place, if any
  std::size_t store_high_water = 0;    // the most of the text store held at once
  std::optional<std::string> failure;  // the report's sentence of the error that ended it
};

// A store that never runs out, for a run that is to be measured whole: it
// would have ended with error 14 in the synthesizer's store exactly when
// its high-water mark is more than that store holds.
inline constexpr std::size_t kMeasuringStore = std::size_t{1} << 40;
inline bool WouldRunOutOfStore(const MemoryRun& measured) {
  return measured.store_high_water > TextStore::kCapacity;
}

// Runs the whole program in memory with `arguments` as typed, the source
// `source_name` holding `source` in a folder that also holds the files
// `other_names` (never read), and Enter at every prompt, its texts charged
// to a store of `store_capacity` bytes (more than the synthesizer's only to
// measure what the run needs). Touches no file and prints nothing.
MemoryRun RunInMemory(std::vector<std::string> arguments, std::string source_name,
                      std::string_view source, std::vector<std::string> other_names = {},
                      std::size_t store_capacity = TextStore::kCapacity);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_MEMORY_RUN_H_
