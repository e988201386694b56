#ifndef COMPILE_REPLACE_REPLACE_FILE_H_
#define COMPILE_REPLACE_REPLACE_FILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "text/limits.h"

namespace syllabra {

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

// A look at the file that leaves the name, `replaced`, at the moment of the
// replacement; it raises to refuse.
using ReplacedCheck = std::function<void(const ReplacementTarget&, WritableFile& replaced)>;

// What a replacement asks beyond putting the bytes in place.
struct ReplacementRules {
  // A rewrite of the existing regular file that the caller read and holds
  // locked: nothing is created (a file deleted or renamed meanwhile stays
  // so), a device, a FIFO or a folder is refused, and the caller's lock
  // keeps the program's other runs out.
  bool rewrite = false;
  // Sees the existing regular file before anything is written.
  ReplacementCheck before;
  // Sees the existing regular file at the replacement: once it has been
  // exchanged out of the name, which it takes back if the check raises;
  // where the file system cannot exchange, just before the rename; in
  // place, under the lock, before the first byte is written.
  ReplacedCheck at_replacement;
};

// Puts `bytes` in place as the file `name`, whole or not at all: on any
// failure, and on an interrupt, whatever stood under the name keeps its old
// content and no temporary file is left.
//
// Nothing stands there: a new file is written beside it and then named
// (see NameNewFile). A regular file that a rename leaves as it was (its only link, whose
// owner, permissions, access control list and attributes the new file can
// take) is replaced by a new file renamed over it, atomically. Any other
// regular file is written in place under its lock, with interrupts held,
// its old content held and put back on a failure, and kept in a synced
// journal beside it until the new content is on disk, from which the next
// run puts it back after a kill or a power loss; one larger than
// kMostWrittenInPlace is refused, and so is one where no journal can be
// made. A device or FIFO is written as it stands.
// A symbolic link is followed, also a dangling one, except in a shared
// folder (sticky and writable by all) where it belongs neither to the user
// running the program nor to the folder's owner: that is refused. In a
// sticky folder writable by others than its owner, an existing file or
// FIFO is written only when it is the runner's or the folder owner's, and
// never in place when it has another link.
//
// A new file takes the name of an existing one by an exchange where the
// file system has one, so that what leaves the name can be looked at after
// it left: if it is no longer the entry settled at the start (another file,
// a link, a FIFO put there meanwhile), it is put back and the name settled
// again. Where the file system cannot exchange, the name is looked at
// again just before the rename.
//
// `rules` say what else is checked and refused. Raises error 75 for a
// refusal, 61 when the disk is full, and the errors of the host.
void ReplaceFile(Files& files, const std::string& name, std::string_view bytes,
                 const ReplacementRules& rules = {});

// Puts back the old content of the existing regular file that `name`
// leads to, where a run that wrote it in place was cut off and left its
// journal; waits for the file's lock first. Where no journal stands beside
// it, nothing is done. Raises the errors of the host.
void RestoreInterruptedWrite(Files& files, const std::string& name);

// What `name` leads to, settled as a replacement settles it, without
// opening it. Raises as a replacement does.
Entry LookAtTarget(Files& files, const std::string& name);

// Raises error 75 for `target`, with `reason` as the account of it.
[[noreturn]] void RefuseReplacement(const ReplacementTarget& target, std::string reason);

}  // namespace syllabra

#endif  // COMPILE_REPLACE_REPLACE_FILE_H_
