#ifndef COMPILE_PLATFORM_WINDOWS_FOLDER_H_
#define COMPILE_PLATFORM_WINDOWS_FOLDER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/windows/calls.h"

namespace syllabra::windows_host {

// The identity of the open file `handle`; nothing for a device.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle);

// What the open file `handle` is now; nothing for a device, or when that
// cannot be told.
std::optional<FileState> StateOfHandle(HANDLE handle);

// A folder by its path. Windows opens no file relative to a folder, and
// its folders hold no links that another user may swap: the names are
// joined to the path.
class WindowsFolder : public Folder {
 public:
  explicit WindowsFolder(std::string path) : path_(std::move(path)) {}

  const std::string& path() const override { return path_; }
  bool ProtectsLinks() override { return false; }
  bool ProtectsFiles() override { return false; }
  Entry LookAt(std::string_view name) override;
  std::vector<std::string> Names() override;
  std::string ReadLink(std::string_view name) override;
  std::unique_ptr<Folder> OpenFolder(std::string_view name, std::string shown) override;
  bool LinkLeadsToDevice(std::string_view /*name*/) override { return false; }
  std::unique_ptr<WritableFile> OpenExisting(std::string_view name, EntryKind kind) override;
  std::unique_ptr<WritableFile> CreateTemporary(std::string_view name,
                                                const WritableFile* old) override;
  // A new file takes the access entries its folder gives, as any.
  std::unique_ptr<WritableFile> CreatePrivate(std::string_view name) override {
    return CreateTemporary(name, nullptr);
  }
  // NTFS writes a folder's entries through its own journal.
  void Sync() override {}
  Naming LinkNew(WritableFile& file, std::string_view name) override;
  std::unique_ptr<WritableFile> Claim(std::string_view name) override;
  bool RenameOver(WritableFile& file, std::string_view name) override;
  // Windows exchanges no two names at once: the caller renames.
  std::optional<Entry> ExchangeWith(WritableFile& /*file*/, std::string_view /*name*/) override {
    return std::nullopt;
  }
  Entry ExchangeBack(WritableFile& file, std::string_view name) override;
  void RemoveExchanged(WritableFile& file) override { ExchangeBack(file, {}); }
  bool Remove(std::string_view name) override {
    return DeleteFileW(WideFromOem(PathOf(name)).c_str()) != 0;
  }
  bool RemoveIfAbandoned(std::string_view name, const FileIdentity& identity) override;

 private:
  std::string PathOf(std::string_view name) const { return path_ + std::string(name); }

  std::string path_;
};

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_FOLDER_H_
