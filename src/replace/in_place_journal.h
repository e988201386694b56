#ifndef COMPILE_REPLACE_IN_PLACE_JOURNAL_H_
#define COMPILE_REPLACE_IN_PLACE_JOURNAL_H_

#include <string>
#include <string_view>

#include "platform/files.h"

namespace syllabra {

// The way back for a file written in place, where no single write is
// whole under a kill or a power loss: its old content, kept synced in a
// journal beside it until the new content is on disk, so that the next run
// that writes the file puts the old content back from it. The journal
// also knows the new content by its size and a hash, so that one left
// after the write was complete puts nothing back.
class InPlaceJournal {
 public:
  // Keeps `old`, the whole content of the file `identity`, in a journal in
  // `folder`, for a write of `replacement`. The journal is the running
  // user's own, readable by nobody else, and takes its name only once it is
  // whole and on disk, with the folder synced after. `path` is the file's,
  // for reports. Raises error 75 where no journal can be made (a folder
  // that takes no new file, another's journal in the way), and the errors
  // of the host.
  InPlaceJournal(Folder& folder, const FileIdentity& identity, std::string_view old,
                 std::string_view replacement, const std::string& path);
  // The journal goes, unless it is kept.
  ~InPlaceJournal();
  InPlaceJournal(const InPlaceJournal&) = delete;
  InPlaceJournal& operator=(const InPlaceJournal&) = delete;

  // The old content could not be put back: the journal stays for the next
  // run to put it back from.
  void Keep() { kept_ = true; }

  // The new content is on disk: the journal goes now.
  void Discard();

 private:
  Folder& folder_;
  std::string name_;
  bool kept_ = false;
};

// Puts back the old content that the journal beside it in `folder` keeps
// for `file`, the file `identity` open to be written and held under its
// lock, when a run that wrote it in place was cut off; then the journal
// goes. Only a whole journal of the running user's own, with one link, is
// trusted: anyone else's may have been set to turn the write. Gives whether
// the old content was put back. Raises the errors of the host.
bool RestoreFromJournal(Folder& folder, WritableFile& file, const FileIdentity& identity,
                        const std::string& path);

}  // namespace syllabra

#endif  // COMPILE_REPLACE_IN_PLACE_JOURNAL_H_
