#ifndef COMPILE_PLATFORM_FILES_H_
#define COMPILE_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_syntax.h"

namespace syllabra {

// Every temporary file the program makes is named ".compile-PID-N", its
// process number and a count: a new file takes such a name for the moment
// before it is renamed over the old one, or from the start where the file
// system has no unnamed files. Only a name of exactly that form is ever
// taken for a leftover of the program's: ".compile-notes.txt" is a user's.
inline std::string TemporaryFileName(std::uint64_t process, std::uint64_t attempt) {
  return ".compile-" + std::to_string(process) + "-" + std::to_string(attempt);
}

inline bool IsTemporaryFileName(std::string_view name) {
  constexpr std::string_view kPrefix = ".compile-";
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  // Two runs of decimal digits, joined by one hyphen.
  const auto digits = [&name] {
    std::size_t count = 0;
    while (count < name.size() && name[count] >= '0' && name[count] <= '9') ++count;
    name.remove_prefix(count);
    return count > 0;
  };
  if (!digits() || !name.starts_with('-')) return false;
  name.remove_prefix(1);
  return digits() && name.empty();
}

// What tells one file from another on its host: two names of one file, a
// hard link or a bind mount, give equal identities.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The journal of a file written in place, beside it in its folder: the
// old content, kept until the new one is on disk. Named after the file's
// identity, so that the next run that writes the file finds it; never of
// the temporaries' form, so that no clean-up takes it for a leftover.
inline std::string JournalFileName(const FileIdentity& identity) {
  return ".compile-journal-" + std::to_string(identity.device) + "-" +
         std::to_string(identity.file);
}

// What a folder entry is, looked at without following a symbolic link.
enum class EntryKind {
  kMissing,
  kRegular,
  kDirectory,
  kSymbolicLink,
  kDevice,  // a character or block device, or a FIFO: written as it stands
  kSocket,
};

struct Entry {
  EntryKind kind = EntryKind::kMissing;
  FileIdentity identity;
  std::uint64_t links = 0;
  // Who owns the entry: the user running the program, or the owner of its
  // folder. Either may have placed a link there; anyone else may have set
  // a trap in a shared folder.
  bool owned_by_runner = true;
  bool owned_by_folder_owner = true;
};

// What a file is at one moment: enough to tell that it changed since.
struct FileState {
  FileIdentity identity;
  EntryKind kind = EntryKind::kRegular;
  std::uint64_t links = 0;  // 0 for a file that was deleted while open
  std::uint64_t size = 0;
  // When its content last changed, as the host counts time. A rename
  // leaves it, where it changes the file's other times.
  std::int64_t modified = 0;

  friend bool operator==(const FileState&, const FileState&) = default;
};

// A file open for reading. Destroying it closes it quietly.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // Reads up to `buffer.size()` bytes at the current position; returns how
  // many were read, 0 at the end of the file. Raises the error of a failure.
  virtual std::size_t Read(std::span<char> buffer) = 0;

  // Closes the file. Raises the error of a failure.
  virtual void Close() = 0;

  // The name the file was opened under, as the file system spells it after
  // case matching; empty when the host keeps no name of its own.
  virtual std::string name() const { return {}; }

  // Which file this is; nothing for content that is no file of the host's.
  virtual std::optional<FileIdentity> identity() { return std::nullopt; }

  // What the open file is now; nothing for content that is no file of the
  // host's. Raises the error of a failure.
  virtual std::optional<FileState> state() = 0;

  // Waits until no other run holds this file's lock, then holds it until
  // the file is closed or destroyed: runs that rewrite one file follow one
  // another. A file system without locks keeps no run out. Raises the error
  // of a failure.
  virtual void Lock() = 0;

  // With `kept_out`, other programs cannot open the file for writing until
  // this is called again without: an editor that would save into it
  // meanwhile is told it cannot. Only where the host has share modes
  // (Windows), and where no writer has it open already; elsewhere, and
  // then, nothing is kept out, and the look at the replacement finds a
  // change. This program's own replacement of the file must come after
  // the writers are let in again.
  virtual void KeepWritersOut(bool kept_out) = 0;
};

// A file opened to be written: an existing one, written in place, or a new
// one in its folder that takes a name only when complete. Destroying it
// closes it quietly; a new file that took no name is then gone.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  virtual FileIdentity identity() = 0;
  virtual std::uint64_t Size() = 0;
  // What the open file is now. Raises the error of a failure.
  virtual FileState state() = 0;

  // Reads up to `buffer.size()` bytes at `offset`; returns how many were
  // read, 0 at the end. Raises the error of a failure.
  virtual std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset) = 0;

  // Writes `bytes` at `offset`, or at the current position of a device
  // (which has no offsets); returns how many were stored, fewer when the
  // disk is full and the host gives no failure of its own. Raises the
  // error of a failure, a full disk among them.
  virtual std::size_t WriteAt(std::string_view bytes, std::uint64_t offset) = 0;

  // Cuts the file to `size` bytes. Raises the error of a failure.
  virtual void Truncate(std::uint64_t size) = 0;

  // Returns once the content is on disk. Raises the error of a failure.
  virtual void Sync() = 0;

  // Waits until no other run holds this file's lock, then holds it until
  // the file is closed: runs writing one file follow one another.
  virtual void Lock() = 0;

  // Closes the file, which takes no more writes. A new file stays ready to
  // be named, and a live run's own. Raises the error of a failure (a write
  // that the disk refused late).
  virtual void Close() = 0;
};

// What giving a new file its name came to.
enum class Naming {
  kNamed,
  kTaken,         // another entry has the name
  kNotSupported,  // the file system names no file without replacing one
};

// One folder, held open: names in it are looked up by the host relative to
// the folder itself, so that nothing on the path to it can be swapped
// between a look and the use of what was seen.
class Folder {
 public:
  virtual ~Folder() = default;

  // The folder's path, for reports: empty for the current folder, else
  // ending in a separator.
  virtual const std::string& path() const = 0;

  // Whether the folder is sticky and writable by everyone (a shared
  // temporary folder), where a symbolic link may be another user's trap.
  virtual bool ProtectsLinks() = 0;

  // Whether the folder is sticky and writable by others than its owner (by
  // all, or by its group): there a file of a third user, or a second link,
  // may be another user's trap, which the system's protections judge only
  // for a file being created.
  virtual bool ProtectsFiles() = 0;

  // What `name` is in this folder, without following a link. Raises when
  // that cannot be told.
  virtual Entry LookAt(std::string_view name) = 0;

  // The names of the folder's entries. Raises when it cannot be read.
  virtual std::vector<std::string> Names() = 0;

  // The text of the symbolic link `name`. Raises the error of a failure.
  virtual std::string ReadLink(std::string_view name) = 0;

  // The subfolder `name` ("." and ".." too), without following a link;
  // `shown` is its path for reports, ending in a separator. Raises the
  // error of a failure; a missing one is a missing directory.
  virtual std::unique_ptr<Folder> OpenFolder(std::string_view name, std::string shown) = 0;

  // Whether the symbolic link `name`, followed by the host, leads to a
  // device, a FIFO or a socket. Such a file is written as it stands, and
  // some links lead to one through no name at all (a pipe behind
  // /proc/self/fd). Raises when that cannot be told.
  virtual bool LinkLeadsToDevice(std::string_view name) = 0;

  // Opens the existing file `name`, of `kind` (a regular file or a
  // device), to be written. A link is not followed, except to a device:
  // what it leads to must be a device then, or the opening raises. Raises
  // the error of a failure: a file that may not be written, also one whose
  // owner has no write permission, and a directory or a socket.
  virtual std::unique_ptr<WritableFile> OpenExisting(std::string_view name, EntryKind kind) = 0;

  // A new file in this folder without a lasting name, to become `name`:
  // to take the place of `old` (copying what makes it that file: its owner, group, permissions,
  // access control list and extended attributes), or of nothing when `old`
  // is null (the new file then gets what the folder gives a new file).
  // Null when the new file cannot be all that `old` is, or the folder takes
  // no new file while `old` may still be written in place. Raises the error
  // of any other failure.
  virtual std::unique_ptr<WritableFile> CreateTemporary(std::string_view name,
                                                        const WritableFile* old) = 0;

  // A new file in this folder without a lasting name, that only the user
  // running the program may read or write (mode 0600 on POSIX), to become
  // `name`. Null when the folder takes no new file. Raises the error of
  // any other failure.
  virtual std::unique_ptr<WritableFile> CreatePrivate(std::string_view name) = 0;

  // Returns once the folder's entries, as they stand, are on disk. Raises
  // the error of a failure.
  virtual void Sync() = 0;

  // Gives the complete, closed new file `file` the name `name` if no entry
  // has it. Where the file system can neither rename without replacing nor
  // link (some FUSE ones), nothing changes and `file` may still be renamed.
  // Raises the error of any other failure.
  virtual Naming LinkNew(WritableFile& file, std::string_view name) = 0;

  // Makes `name` a new, empty file of the run's own, opened to be written,
  // if no entry has the name; null if one has. Raises the error of any
  // other failure.
  virtual std::unique_ptr<WritableFile> Claim(std::string_view name) = 0;

  // Puts the complete, closed new file `file` in the place of the entry
  // `name`, at once: a reader sees the old file or the new one. False where the name
  // cannot be replaced (a mount point, a folder that lets the file be
  // written but not replaced), which leaves `file` as it was. Raises the
  // error of any other failure.
  virtual bool RenameOver(WritableFile& file, std::string_view name) = 0;

  // Exchanges the complete, closed new file `file` with the entry `name`,
  // at once: `name` is the new file then, and what stood there is held
  // under the new file's temporary name, to be gone when `file` is
  // destroyed unless it is exchanged back. Gives what was exchanged out:
  // an entry of kind kMissing when nothing stood there (nothing moved).
  // Nothing, with everything as it was, where the file system or the host
  // cannot exchange: the caller renames over `name` then. Raises the error
  // of any other failure.
  virtual std::optional<Entry> ExchangeWith(WritableFile& file, std::string_view name) = 0;

  // After ExchangeWith, exchanges again: what was exchanged out takes
  // `name` back. Gives what stood under `name` until then, now held under
  // the temporary name in its place: the new file, unless another took the
  // name meanwhile; kind kMissing when none had it any more. Raises the
  // error of a failure.
  virtual Entry ExchangeBack(WritableFile& file, std::string_view name) = 0;

  // After ExchangeWith, removes what was exchanged out, which the new
  // file's temporary name holds. Raises the error of a failure.
  virtual void RemoveExchanged(WritableFile& file) = 0;

  // Removes the entry `name`, a file of the run's own; false when it
  // could not be removed.
  virtual bool Remove(std::string_view name) = 0;

  // Removes the entry `name` if it is still the file `identity` and no live
  // run holds its lock; false when it was left. Failures leave it too.
  virtual bool RemoveIfAbandoned(std::string_view name, const FileIdentity& identity) = 0;
};

// Interrupts held back while a file is changed in place; destroying it
// lets them through again.
class HeldInterrupts {
 public:
  virtual ~HeldInterrupts() = default;
};

// Files by name. Names are resolved as DOS resolves them, whatever the
// host's own rule: a part of a path that does not exist as spelled stands
// for an existing entry that differs from it only in the case of the
// letters a to z.
class Files {
 public:
  virtual ~Files() = default;

  // How the host spells paths.
  virtual const PathSyntax& path_syntax() const = 0;

  // Opens an existing file for reading only. Raises the error of a failure
  // (a directory of that name gives access denied).
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& name) = 0;

  // The folder where `path` begins: the root (or a drive's root) for an
  // absolute path, the current folder otherwise. `rest` is set to the part
  // of `path` after the start. Raises the error of a failure.
  virtual std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) = 0;

  // Holds back the interrupts that would end the run, until the result is
  // destroyed.
  virtual std::unique_ptr<HeldInterrupts> HoldInterrupts() = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_FILES_H_
