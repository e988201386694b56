#ifndef COMPILE_PLATFORM_POSIX_WRITABLE_FILE_H_
#define COMPILE_PLATFORM_POSIX_WRITABLE_FILE_H_

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/posix/signals.h"

namespace syllabra::posix {

// A file open to be written: an existing one, or a new one that has no
// lasting name yet. A new file is unnamed where the file system can hold
// one (nothing is left of it when the process is killed); else, and for the
// moment before a rename, it has a temporary name that an interrupt or its
// destruction removes. A new file is locked from its creation on, so that
// the clean-up of other runs can tell it is alive.
class PosixWritableFile : public WritableFile {
 public:
  // The existing file `name` in `folder`, of `kind`; `shown` is its path
  // for reports. Raises the error of a failure.
  static std::unique_ptr<PosixWritableFile> OpenExisting(int folder, const std::string& name,
                                                         std::string shown, EntryKind kind);

  // A new file in `folder` with `mode`, to become `shown`. Null when the
  // folder refuses a new file for want of rights and `refusal_is_null`;
  // raises the error of any other failure.
  static std::unique_ptr<PosixWritableFile> CreateTemporary(int folder, mode_t mode,
                                                            std::string shown,
                                                            bool refusal_is_null);

  ~PosixWritableFile() override;
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  FileIdentity identity() override;
  std::uint64_t Size() override;
  FileState state() override;
  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset) override;
  std::size_t WriteAt(std::string_view bytes, std::uint64_t offset) override;
  void Truncate(std::uint64_t size) override;
  void Sync() override;
  void Lock() override;
  void Close() override;

  // Gives this new file the owner, group, permissions, access control list
  // and extended attributes of `old`; false when any cannot be given.
  bool TakeIdentityOf(const PosixWritableFile& old);

  // Gives this new file to the user running the program alone; false when
  // that cannot be done.
  bool MakePrivate();

  // Names this closed new file `name` in its folder if no entry has that
  // name.
  Naming LinkAs(const std::string& name);

  // The new file `name` in `folder`, made empty if no entry has the name;
  // null if one has. Raises the error of any other failure.
  static std::unique_ptr<PosixWritableFile> Claim(int folder, const std::string& name,
                                                  std::string shown);

  // Puts this closed new file in the place of `name` in its folder; false
  // where the name cannot be replaced, and the file is then gone.
  bool RenameOver(const std::string& name);

  // Exchanges the entry under this closed new file's temporary name with
  // `name`; gives what the temporary name holds then, nothing where the
  // file system cannot exchange.
  std::optional<Entry> Exchange(const std::string& name);

  // Removes what this new file's temporary name stands for now.
  void RemoveTemporaryName() { temporary_.reset(); }

 private:
  PosixWritableFile(int fd, std::string shown, bool device, int folder);

  // Links an unnamed file to a temporary name in its folder.
  void NameTemporarily();

  // Links the open file `fd_` as `name` in its folder; 0 or the errno.
  int LinkOpenFile(const std::string& name) const;

  int fd_;
  std::string shown_;
  bool device_;
  int folder_;  // a new file's folder, held open by its Folder; -1 for an existing file
  // A new file's descriptor kept past its close, so that its lock shows a
  // live run until it is named or gone.
  int kept_fd_ = -1;
  std::optional<TemporaryName> temporary_;
  // An open file is the same file for as long as it is open: its identity
  // is asked of the kernel once.
  std::optional<FileIdentity> identity_;
};

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_WRITABLE_FILE_H_
