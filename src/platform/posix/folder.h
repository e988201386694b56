#ifndef COMPILE_PLATFORM_POSIX_FOLDER_H_
#define COMPILE_PLATFORM_POSIX_FOLDER_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace syllabra::posix {

// A folder held open by a descriptor: every name in it is resolved by the
// kernel relative to that descriptor, never through a path rebuilt from
// link text.
class PosixFolder : public Folder {
 public:
  // Takes `fd`, a descriptor of the folder `path`.
  PosixFolder(int fd, std::string path);
  ~PosixFolder() override;
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;

  // The folder `path` names, opened; raises the error of a failure.
  static std::unique_ptr<Folder> Open(int at, const std::string& path, std::string shown);

  const std::string& path() const override { return path_; }
  bool ProtectsLinks() override;
  bool ProtectsFiles() override;
  Entry LookAt(std::string_view name) override;
  std::vector<std::string> Names() override;
  std::string ReadLink(std::string_view name) override;
  std::unique_ptr<Folder> OpenFolder(std::string_view name, std::string shown) override;
  bool LinkLeadsToDevice(std::string_view name) override;
  std::unique_ptr<WritableFile> OpenExisting(std::string_view name, EntryKind kind) override;
  std::unique_ptr<WritableFile> CreateTemporary(std::string_view name,
                                                const WritableFile* old) override;
  std::unique_ptr<WritableFile> CreatePrivate(std::string_view name) override;
  void Sync() override;
  Naming LinkNew(WritableFile& file, std::string_view name) override;
  std::unique_ptr<WritableFile> Claim(std::string_view name) override;
  bool RenameOver(WritableFile& file, std::string_view name) override;
  std::optional<Entry> ExchangeWith(WritableFile& file, std::string_view name) override;
  Entry ExchangeBack(WritableFile& file, std::string_view name) override;
  void RemoveExchanged(WritableFile& file) override;
  bool Remove(std::string_view name) override;
  bool RemoveIfAbandoned(std::string_view name, const FileIdentity& identity) override;

 private:
  const struct stat& Info();
  std::string PathOf(std::string_view name) const;

  int fd_;
  std::string path_;
  bool info_known_ = false;
  struct stat info_ {};
};

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_FOLDER_H_
