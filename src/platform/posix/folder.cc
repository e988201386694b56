#include "platform/posix/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/calls.h"
#include "platform/posix/writable_file.h"

namespace syllabra::posix {
namespace {

#ifdef O_PATH
// A folder is held only to look names up in it: that needs no right to
// read it.
constexpr int kFolderAccess = O_PATH;
#else
constexpr int kFolderAccess = O_RDONLY;
#endif

}  // namespace

PosixFolder::PosixFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

PosixFolder::~PosixFolder() { ::close(fd_); }

std::unique_ptr<Folder> PosixFolder::Open(int at, const std::string& path, std::string shown) {
  const int fd = RetryOnInterrupt([&] {
    return ::openat(at, path.c_str(), kFolderAccess | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  });
  if (fd < 0) RaiseErrnoKnown(errno, MissingEntry::kDirectory, HostOperation::kCreate, shown);
  return std::make_unique<PosixFolder>(fd, std::move(shown));
}

const struct stat& PosixFolder::Info() {
  if (!info_known_) {
    if (RetryOnInterrupt([&] { return ::fstat(fd_, &info_); }) != 0) {
      RaiseErrno(errno, HostOperation::kLookAt, path_.empty() ? "." : path_);
    }
    info_known_ = true;
  }
  return info_;
}

std::string PosixFolder::PathOf(std::string_view name) const { return path_ + std::string(name); }

bool PosixFolder::ProtectsLinks() {
  const mode_t mode = Info().st_mode;
  return (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0;
}

bool PosixFolder::ProtectsFiles() {
  const mode_t mode = Info().st_mode;
  return (mode & S_ISVTX) != 0 && (mode & (S_IWOTH | S_IWGRP)) != 0;
}

Entry PosixFolder::LookAt(std::string_view name) {
  const std::string entry_name(name);
  struct stat info {};
  if (RetryOnInterrupt(
          [&] { return ::fstatat(fd_, entry_name.c_str(), &info, AT_SYMLINK_NOFOLLOW); }) != 0) {
    // A name that cannot be looked at for want of rights is taken as
    // missing: creating it then reports that.
    if (errno == ENOENT || errno == EACCES) return {};
    RaiseErrno(errno, HostOperation::kLookAt, PathOf(name));
  }
  const uid_t runner = ::geteuid();
  return {KindOf(info.st_mode), IdentityOf(info), static_cast<std::uint64_t>(info.st_nlink),
          info.st_uid == runner, info.st_uid == Info().st_uid};
}

std::vector<std::string> PosixFolder::Names() {
  std::vector<std::string> names;
  // A descriptor of its own, since a listing moves the descriptor's offset.
  const int fd =
      RetryOnInterrupt([&] { return ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) {
    // A folder that may not be listed holds no other spelling.
    if (errno == EACCES || errno == EPERM) return names;
    RaiseErrno(errno, HostOperation::kReadDirectory, path_.empty() ? "." : path_);
  }
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    const int error = errno;
    ::close(fd);
    RaiseErrno(error, HostOperation::kReadDirectory, path_.empty() ? "." : path_);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      // An interrupted read of the folder is read again from where it stood.
      if (errno == EINTR) continue;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) RaiseErrno(error, HostOperation::kReadDirectory, path_.empty() ? "." : path_);
  return names;
}

std::string PosixFolder::ReadLink(std::string_view name) {
  const std::string entry_name(name);
  std::string text(PATH_MAX, '\0');
  const ssize_t length = RetryOnInterrupt(
      [&] { return ::readlinkat(fd_, entry_name.c_str(), text.data(), text.size()); });
  if (length < 0) RaiseErrno(errno, HostOperation::kLookAt, PathOf(name));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::unique_ptr<Folder> PosixFolder::OpenFolder(std::string_view name, std::string shown) {
  return Open(fd_, std::string(name), std::move(shown));
}

bool PosixFolder::LinkLeadsToDevice(std::string_view name) {
  const std::string entry_name(name);
  struct stat info {};
  if (RetryOnInterrupt([&] { return ::fstatat(fd_, entry_name.c_str(), &info, 0); }) != 0) {
    return false;  // a dangling link leads to a file yet to be made
  }
  const EntryKind kind = KindOf(info.st_mode);
  return kind == EntryKind::kDevice || kind == EntryKind::kSocket;
}

std::unique_ptr<WritableFile> PosixFolder::OpenExisting(std::string_view name, EntryKind kind) {
  return PosixWritableFile::OpenExisting(fd_, std::string(name), PathOf(name), kind);
}

std::unique_ptr<WritableFile> PosixFolder::CreateTemporary(std::string_view name,
                                                           const WritableFile* old) {
  const auto* like = dynamic_cast<const PosixWritableFile*>(old);
  // A new file's mode passes through the umask, or the folder's default
  // access control list where it has one.
  auto file = PosixWritableFile::CreateTemporary(fd_, like == nullptr ? 0666 : 0600, PathOf(name),
                                                 like != nullptr);
  if (file && like != nullptr && !file->TakeIdentityOf(*like)) return nullptr;
  return file;
}

std::unique_ptr<WritableFile> PosixFolder::CreatePrivate(std::string_view name) {
  auto file = PosixWritableFile::CreateTemporary(fd_, 0600, PathOf(name), true);
  // A folder's default access control list may give others more than the
  // mode asked for: the mode set afterwards takes it back.
  if (file && !file->MakePrivate()) return nullptr;
  return file;
}

void PosixFolder::Sync() {
  // The folder is held by a descriptor that only looks names up; its
  // entries are synced through one opened for reading.
  const int fd =
      RetryOnInterrupt([&] { return ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) RaiseErrno(errno, HostOperation::kFlush, path_.empty() ? "." : path_);
  const int synced = RetryOnInterrupt([&] { return ::fsync(fd); });
  const int error = errno;
  ::close(fd);
  // A folder that cannot be synced (some file systems refuse) has its
  // entries written as the file system writes them.
  if (synced != 0 && error != EINVAL && error != EROFS) {
    RaiseErrno(error, HostOperation::kFlush, path_.empty() ? "." : path_);
  }
}

Naming PosixFolder::LinkNew(WritableFile& file, std::string_view name) {
  return dynamic_cast<PosixWritableFile&>(file).LinkAs(std::string(name));
}

std::unique_ptr<WritableFile> PosixFolder::Claim(std::string_view name) {
  return PosixWritableFile::Claim(fd_, std::string(name), PathOf(name));
}

bool PosixFolder::RenameOver(WritableFile& file, std::string_view name) {
  return dynamic_cast<PosixWritableFile&>(file).RenameOver(std::string(name));
}

std::optional<Entry> PosixFolder::ExchangeWith(WritableFile& file, std::string_view name) {
  return dynamic_cast<PosixWritableFile&>(file).Exchange(std::string(name));
}

Entry PosixFolder::ExchangeBack(WritableFile& file, std::string_view name) {
  auto& posix_file = dynamic_cast<PosixWritableFile&>(file);
  const auto back = posix_file.Exchange(std::string(name));
  // What exchanged once exchanges again, unless the host fails.
  if (!back) RaiseErrno(EIO, HostOperation::kRename, PathOf(name));
  if (back->kind == EntryKind::kMissing && posix_file.LinkAs(std::string(name)) != Naming::kNamed) {
    RaiseErrno(EEXIST, HostOperation::kRename, PathOf(name));
  }
  return *back;
}

void PosixFolder::RemoveExchanged(WritableFile& file) {
  dynamic_cast<PosixWritableFile&>(file).RemoveTemporaryName();
}

bool PosixFolder::Remove(std::string_view name) {
  // Without an allocation, so that a run out of memory still removes what
  // it made.
  char entry_name[NAME_MAX + 1];
  if (name.size() > NAME_MAX) return false;
  name.copy(entry_name, name.size());
  entry_name[name.size()] = '\0';
  return ::unlinkat(fd_, entry_name, 0) == 0;
}

bool PosixFolder::RemoveIfAbandoned(std::string_view name, const FileIdentity& identity) {
  const std::string entry_name(name);
  const int fd = RetryOnInterrupt([&] {
    return ::openat(fd_, entry_name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) return false;
  struct stat info {};
  bool abandoned = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                   info.st_uid == ::geteuid() && IdentityOf(info) == identity &&
                   ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Unlinked while the lock is held, so that no run can take it up between.
  abandoned = abandoned && ::unlinkat(fd_, entry_name.c_str(), 0) == 0;
  ::close(fd);
  return abandoned;
}

}  // namespace syllabra::posix
