#include "platform/posix/writable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "platform/posix/calls.h"
#include "platform/posix/error.h"

namespace syllabra::posix {
namespace {

// Tries enough temporary names to pass any a killed run left and the next
// run has not removed.
constexpr unsigned kMostTemporaryNames = 100;

std::string TemporaryNameFor(unsigned attempt) {
  return TemporaryFileName(static_cast<std::uint64_t>(::getpid()), attempt);
}

// Whether `error` says that a name cannot be renamed over while the file
// under it may still be written: a mount point, a folder that lets the
// file be written but not replaced.
bool RenameRefused(int error) {
  return error == EBUSY || error == EPERM || error == EACCES || error == EXDEV;
}

// A new file that cannot take its name is a file not created, whatever the
// host's code: a temporary name removed meanwhile is no missing source.
[[noreturn]] void RaiseNotPlaced(int error, HostOperation operation, const std::string& path) {
  if (error != ENOENT && error != ENOTDIR) RaiseErrno(error, operation, path);
  FatalError failure = PosixError(error, MissingEntry::kFile, operation, path);
  throw FatalError(kAccessDenied, failure.host_failure());
}

// Whether `error` says that the file system or the host cannot exchange
// two names at once, while a rename may still do.
bool ExchangeRefused(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || RenameRefused(error);
}

struct stat StatOf(int fd, const std::string& path) {
  struct stat info {};
  if (RetryOnInterrupt([&] { return ::fstat(fd, &info); }) != 0) {
    RaiseErrno(errno, HostOperation::kLookAt, path);
  }
  return info;
}

// Locks a new file so that no clean-up takes it for a killed run's. Where
// the file system has no locks, the clean-up cannot lock it either.
void LockNewFile(int fd) {
  RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

#ifdef __linux__
// The names of the extended attributes of `fd`; nothing when they cannot
// be listed. None on a file system that has none.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // it grew meanwhile
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', start);
      names.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Makes the extended attributes of `to` those of `from`, the access control
// list among them; false when that cannot be done.
bool CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from);
  const auto present = AttributeNames(to);
  if (!wanted || !present) return false;
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        ::fremovexattr(to, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(from, name);
    if (!value) return false;
    if (AttributeValue(to, name) == value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}
// The flags that chattr sets and a new file can take: s u c S d A t C m,
// and the data journal (j), which needs a privilege. Immutable and append
// only are refused before this; the rest are the file system's own.
constexpr int kKeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                           FS_NOATIME_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_NOCOMP_FL |
                           FS_JOURNAL_DATA_FL;

// The chattr flags of `fd`; 0 where the file system has none.
std::optional<int> FlagsOf(int fd) {
  int flags = 0;
  if (RetryOnInterrupt([&] { return ::ioctl(fd, FS_IOC_GETFLAGS, &flags); }) == 0) return flags;
  if (errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL) return 0;
  return std::nullopt;
}

// Gives the empty new file `to` the chattr flags of `from` that it can take
// (some, as btrfs's No_COW, take only on an empty file); false when it
// cannot take them all.
bool CopyFlags(int from, int to) {
  const std::optional<int> wanted = FlagsOf(from);
  const std::optional<int> present = FlagsOf(to);
  if (!wanted || !present) return false;
  if ((*wanted & kKeptFlags) == (*present & kKeptFlags)) return true;
  int flags = (*present & ~kKeptFlags) | (*wanted & kKeptFlags);
  if (RetryOnInterrupt([&] { return ::ioctl(to, FS_IOC_SETFLAGS, &flags); }) != 0) return false;
  const std::optional<int> now = FlagsOf(to);
  return now && (*now & kKeptFlags) == (*wanted & kKeptFlags);
}

// Why the file `fd` may not be written, by its chattr flags; empty when
// they do not say.
std::string FlagRefusal(int fd) {
  const int flags = FlagsOf(fd).value_or(0);
  if ((flags & FS_IMMUTABLE_FL) != 0) return "it is marked immutable (chattr +i)";
  if ((flags & FS_APPEND_FL) != 0) return "it is marked append-only (chattr +a)";
  return {};
}
#else
// Where the host has no extended attributes or flags to keep.
bool CopyAttributes(int /*from*/, int /*to*/) { return true; }
bool CopyFlags(int /*from*/, int /*to*/) { return true; }
std::string FlagRefusal(int /*fd*/) { return {}; }
#endif

// A file that may not be opened to be written (EPERM): refused in words
// that name its chattr flag, where one says why; else the host's own.
[[noreturn]] void RefuseByFlags(int folder, const std::string& name, const std::string& shown) {
  const int error = errno;
  const int fd = RetryOnInterrupt([&] {
    return ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  });
  if (fd >= 0) {
    const std::string reason = FlagRefusal(fd);
    ::close(fd);
    if (!reason.empty()) {
      RaiseHostFailure(kAccessDenied, HostFailure::Refusal(HostOperation::kCreate, shown, reason));
    }
  }
  RaiseErrno(error, HostOperation::kCreate, shown);
}

}  // namespace

PosixWritableFile::PosixWritableFile(int fd, std::string shown, bool device, int folder)
    : fd_(fd), shown_(std::move(shown)), device_(device), folder_(folder) {}

PosixWritableFile::~PosixWritableFile() {
  if (fd_ >= 0) ::close(fd_);
  if (kept_fd_ >= 0) ::close(kept_fd_);
}

std::unique_ptr<PosixWritableFile> PosixWritableFile::OpenExisting(int folder,
                                                                   const std::string& name,
                                                                   std::string shown,
                                                                   EntryKind kind) {
  const bool device = kind == EntryKind::kDevice;
  // A device is reached through a link as the kernel follows it; anything
  // else is opened only as it stands. Neither waits: a FIFO that no process
  // reads would hold the run for ever.
  const int access = (device ? O_WRONLY : O_RDWR | O_NOFOLLOW) | O_NONBLOCK;
  const int fd = RetryOnInterrupt(
      [&] { return ::openat(folder, name.c_str(), access | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0 && device && errno == ENXIO) {
    RaiseHostFailure(kAccessDenied, HostFailure::Refusal(HostOperation::kCreate, shown,
                                                         "it is a FIFO that no process reads"));
  }
  if (fd < 0 && errno == EPERM && !device) RefuseByFlags(folder, name, shown);
  if (fd < 0) RaiseErrno(errno, HostOperation::kCreate, shown);
  auto file =
      std::unique_ptr<PosixWritableFile>(new PosixWritableFile(fd, std::move(shown), device, -1));
  // Written, a device waits for room as any writer does.
  if (device && RetryOnInterrupt([&] { return ::fcntl(fd, F_SETFL, O_WRONLY); }) != 0) {
    RaiseErrno(errno, HostOperation::kCreate, file->shown_);
  }
  const struct stat info = StatOf(fd, file->shown_);
  if (device && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
    RaiseHostFailure(kAccessDenied, HostFailure::Refusal(HostOperation::kCreate, file->shown_,
                                                         "it changed while it was opened"));
  }
  // A file without its owner's write bit is read-only, also to root.
  if (!device && (info.st_mode & S_IWUSR) == 0)
    RaiseErrno(EACCES, HostOperation::kCreate, file->shown_);
  return file;
}

std::unique_ptr<PosixWritableFile> PosixWritableFile::CreateTemporary(int folder, mode_t mode,
                                                                      std::string shown,
                                                                      bool refusal_is_null) {
  const auto refused = [&](int error) {
    if (refusal_is_null && (error == EACCES || error == EPERM)) return true;
    RaiseErrno(error, HostOperation::kCreate, shown);
  };
#ifdef O_TMPFILE
  const int unnamed =
      RetryOnInterrupt([&] { return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
  if (unnamed >= 0) {
    LockNewFile(unnamed);
    return std::unique_ptr<PosixWritableFile>(
        new PosixWritableFile(unnamed, std::move(shown), false, folder));
  }
  // A file system, or a kernel, without unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && refused(errno)) return nullptr;
#endif
  for (unsigned attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    const std::string name = TemporaryNameFor(attempt);
    // The name is recorded for the signal handlers in the same breath as it
    // is made, so an interrupt cannot leave it, nor remove a file of
    // another's that had the name first.
    SignalsHeld held;
    const int fd = RetryOnInterrupt([&] {
      return ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                      mode);
    });
    if (fd >= 0) {
      auto file = std::unique_ptr<PosixWritableFile>(
          new PosixWritableFile(fd, std::move(shown), false, folder));
      file->temporary_.emplace(folder, name);
      LockNewFile(fd);
      return file;
    }
    if (errno != EEXIST && refused(errno)) return nullptr;
  }
  RaiseErrno(EEXIST, HostOperation::kCreate, shown);
}

FileIdentity PosixWritableFile::identity() { return IdentityOf(StatOf(fd_, shown_)); }

FileState PosixWritableFile::state() { return StateOf(StatOf(fd_, shown_)); }

std::uint64_t PosixWritableFile::Size() {
  return static_cast<std::uint64_t>(StatOf(fd_, shown_).st_size);
}

std::size_t PosixWritableFile::ReadAt(std::span<char> buffer, std::uint64_t offset) {
  const ssize_t got = RetryOnInterrupt(
      [&] { return ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset)); });
  if (got < 0) RaiseErrno(errno, HostOperation::kReadOldContent, shown_);
  return static_cast<std::size_t>(got);
}

std::size_t PosixWritableFile::WriteAt(std::string_view bytes, std::uint64_t offset) {
  // A full disk is reported in the host's own words, as every failure is.
  if (device_) {
    if (const int error = WriteAll(fd_, bytes)) RaiseErrno(error, HostOperation::kWrite, shown_);
    return bytes.size();
  }
  std::size_t stored = 0;
  while (stored < bytes.size()) {
    const ssize_t written = RetryOnInterrupt([&] {
      return ::pwrite(fd_, bytes.data() + stored, bytes.size() - stored,
                      static_cast<off_t>(offset + stored));
    });
    if (written == 0) RaiseErrno(ENOSPC, HostOperation::kWrite, shown_);
    if (written < 0) RaiseErrno(errno, HostOperation::kWrite, shown_);
    stored += static_cast<std::size_t>(written);
  }
  return stored;
}

void PosixWritableFile::Truncate(std::uint64_t size) {
  if (RetryOnInterrupt([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); }) != 0) {
    RaiseErrno(errno, HostOperation::kWrite, shown_);
  }
}

void PosixWritableFile::Sync() {
  if (RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0)
    RaiseErrno(errno, HostOperation::kFlush, shown_);
}

void PosixWritableFile::Lock() { LockExclusively(fd_, shown_); }

void PosixWritableFile::Close() {
  if (folder_ >= 0) {
    // A new file is named before its descriptor goes, and its lock stays
    // with a second descriptor.
    if (!temporary_) NameTemporarily();
    kept_fd_ = RetryOnInterrupt([&] { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); });
    if (kept_fd_ < 0) RaiseErrno(errno, HostOperation::kFlush, shown_);
  }
  // An interrupted close has closed the descriptor all the same.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
    RaiseErrno(errno, HostOperation::kFlush, shown_);
  }
}

bool PosixWritableFile::TakeIdentityOf(const PosixWritableFile& old) {
  const struct stat was = StatOf(old.fd_, old.shown_);
  const struct stat now = StatOf(fd_, shown_);
  if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid) &&
      RetryOnInterrupt([&] { return ::fchown(fd_, was.st_uid, was.st_gid); }) != 0) {
    return false;
  }
  // A set-user-ID or set-group-ID bit is never given to a new file. The
  // access control list, copied after, sets the group bits from its mask
  // again, as the old file has them.
  if (RetryOnInterrupt([&] { return ::fchmod(fd_, was.st_mode & 0777); }) != 0) return false;
  return CopyFlags(old.fd_, fd_) && CopyAttributes(old.fd_, fd_);
}

bool PosixWritableFile::MakePrivate() {
  if (RetryOnInterrupt([&] { return ::fchmod(fd_, 0600); }) == 0) return true;
  // A file system without modes gives no access control list either: the
  // mode the file was made with stands.
  return errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM;
}

int PosixWritableFile::LinkOpenFile(const std::string& name) const {
  // AT_EMPTY_PATH needs a privilege; /proc names the open file for anyone.
  if (RetryOnInterrupt([&] { return ::linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH); }) ==
      0) {
    return 0;
  }
  if (errno == EEXIST) return errno;
  const std::string proc_name = "/proc/self/fd/" + std::to_string(fd_);
  const int linked = RetryOnInterrupt([&] {
    return ::linkat(AT_FDCWD, proc_name.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
  });
  return linked == 0 ? 0 : errno;
}

void PosixWritableFile::NameTemporarily() {
  for (unsigned attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    const std::string name = TemporaryNameFor(attempt);
    SignalsHeld held;
    const int error = LinkOpenFile(name);
    if (error == 0) {
      temporary_.emplace(folder_, name);
      return;
    }
    if (error != EEXIST) RaiseNotPlaced(error, HostOperation::kCreate, shown_);
  }
  RaiseErrno(EEXIST, HostOperation::kCreate, shown_);
}

Naming PosixWritableFile::LinkAs(const std::string& name) {
#ifdef RENAME_NOREPLACE
  if (RetryOnInterrupt([&] {
        return ::renameat2(folder_, temporary_->name(), folder_, name.c_str(), RENAME_NOREPLACE);
      }) == 0) {
    temporary_->Release();
    return Naming::kNamed;
  }
  if (errno == EEXIST) return Naming::kTaken;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    RaiseNotPlaced(errno, HostOperation::kRename, shown_);
  }
#endif
  // A hard link is made only where no entry has the name.
  if (RetryOnInterrupt(
          [&] { return ::linkat(folder_, temporary_->name(), folder_, name.c_str(), 0); }) != 0) {
    if (errno == EEXIST) return Naming::kTaken;
    // A file system without hard links (FAT, many FUSE ones).
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ||
        errno == EMLINK) {
      return Naming::kNotSupported;
    }
    RaiseNotPlaced(errno, HostOperation::kRename, shown_);
  }
  temporary_.reset();  // the temporary name goes; the new one stays
  return Naming::kNamed;
}

std::unique_ptr<PosixWritableFile> PosixWritableFile::Claim(int folder, const std::string& name,
                                                            std::string shown) {
  const int fd = RetryOnInterrupt([&] {
    return ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
  });
  if (fd < 0 && errno == EEXIST) return nullptr;
  if (fd < 0) RaiseErrno(errno, HostOperation::kCreate, shown);
  return std::unique_ptr<PosixWritableFile>(new PosixWritableFile(fd, std::move(shown), false, -1));
}

bool PosixWritableFile::RenameOver(const std::string& name) {
  if (RetryOnInterrupt(
          [&] { return ::renameat(folder_, temporary_->name(), folder_, name.c_str()); }) == 0) {
    temporary_->Release();
    return true;
  }
  const int error = errno;
  // Refused, the new file stays under its temporary name, as it was, until
  // the caller lets it go.
  if (RenameRefused(error)) return false;
  temporary_.reset();
  RaiseNotPlaced(error, HostOperation::kRename, shown_);
}

std::optional<Entry> PosixWritableFile::Exchange(const std::string& name) {
#ifdef RENAME_EXCHANGE
  // Signals are held so that the handlers never see the temporary name
  // while it stands for the other file.
  SignalsHeld held;
  if (RetryOnInterrupt([&] {
        return ::renameat2(folder_, temporary_->name(), folder_, name.c_str(), RENAME_EXCHANGE);
      }) != 0) {
    if (errno == ENOENT) return Entry{};
    // A file system, or a kernel, that cannot exchange (many FUSE ones,
    // NFS, an older kernel), or a name that may be written but not moved.
    if (ExchangeRefused(errno)) return std::nullopt;
    RaiseNotPlaced(errno, HostOperation::kRename, shown_);
  }
  struct stat info {};
  if (RetryOnInterrupt([&] {
        return ::fstatat(folder_, temporary_->name(), &info, AT_SYMLINK_NOFOLLOW);
      }) != 0) {
    RaiseErrno(errno, HostOperation::kLookAt, shown_);
  }
  const FileState state = StateOf(info);
  return Entry{state.kind, state.identity, state.links, info.st_uid == ::geteuid(), true};
#else
  static_cast<void>(name);
  return std::nullopt;
#endif
}

}  // namespace syllabra::posix
