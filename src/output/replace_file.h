#ifndef COMPILE_OUTPUT_REPLACE_FILE_H_
#define COMPILE_OUTPUT_REPLACE_FILE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace syllabra {

// An existing file larger than this is not written in place: all of its old
// content is held in memory to be put back on a failure. An object file is
// a few tens of KiB at the most.
inline constexpr std::uint64_t kMostWrittenInPlace = std::uint64_t{1} << 20;

// Where a name finally leads, settled before any byte is written.
struct ReplacementTarget {
  Folder& folder;    // the folder that holds the entry
  std::string name;  // the entry's name in it
  Entry entry;       // what stands there: a regular file, a device or nothing
  // Every name met on the way, as written: the name as given, then the text
  // of each symbolic link followed.
  std::vector<std::string> names_on_the_way;
  // The name as given, for reports.
  const std::string& given;
};

// A look at the existing file about to be replaced, before any of it
// changes; it raises to refuse.
using ReplacementCheck = std::function<void(const ReplacementTarget&)>;

// Puts `bytes` in place as the file `name`, whole or not at all: on any
// failure, and on an interrupt, whatever stood under the name keeps its old
// content and no temporary file is left.
//
// Nothing stands there: a new file is written beside it and then named.
// A regular file that a rename leaves as it was (its only link, whose
// owner, permissions, access control list and attributes the new file can
// take) is replaced by a new file renamed over it, atomically. Any other
// regular file is written in place under its lock, with interrupts held,
// its old content held and put back on a failure; one larger than
// kMostWrittenInPlace is refused. A device or FIFO is written as it stands.
// A symbolic link is followed, also a dangling one, except in a shared
// folder (sticky and writable by all) where it belongs neither to the user
// running the program nor to the folder's owner: that is refused.
//
// `check` sees an existing regular file before it changes. Raises error 75
// for a refusal, 61 when the disk is full, and the errors of the host.
void ReplaceFile(Files& files, const std::string& name, std::string_view bytes,
                 const ReplacementCheck& check = {});

// Raises error 75 for `target`, with `reason` as the account of it.
[[noreturn]] void RefuseReplacement(const ReplacementTarget& target, std::string reason);

}  // namespace syllabra

#endif  // COMPILE_OUTPUT_REPLACE_FILE_H_
