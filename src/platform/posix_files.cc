#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix_calls.h"
#include "platform/posix_names.h"
#include "platform/posix_signals.h"

namespace syllabra::posix {

// ---------------------------------------------------------------------------
// Files.

namespace {

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::string name() const override { return path_; }

  std::size_t Read(std::span<char> buffer) override {
    const ssize_t got = RetryOnInterrupt([&] { return ::read(fd_, buffer.data(), buffer.size()); });
    if (got < 0) RaiseErrno(errno, "reading", path_);
    return static_cast<std::size_t>(got);
  }

  void Close() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, "closing", path_);
  }

 private:
  int fd_;
  std::string path_;
};

// Writes all of `bytes` at `offset`; gives 0 or the errno of the failure,
// ENOSPC for a write that stores nothing.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written =
        RetryOnInterrupt([&] { return ::pwrite(fd, bytes.data(), bytes.size(), offset); });
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return 0;
}

int Sync(int fd) {
  return RetryOnInterrupt([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

// The most of an old file that is held to be put back; a larger one (no
// object file is) keeps only the part that the new bytes cover.
constexpr std::size_t kMostHeldBack = std::size_t{1} << 22;

// Reads up to `size` bytes of `fd` from its start; raises the error of a
// failure, before anything was changed.
std::string ReadStart(int fd, std::size_t size, const std::string& path) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = RetryOnInterrupt(
        [&] { return ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(got)); });
    if (n < 0) RaiseErrno(errno, "reading the old object file", path);
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

int Truncate(int fd, std::size_t size) {
  return RetryOnInterrupt([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0 ? 0
                                                                                          : errno;
}

// Puts `bytes` in place of the content of the open regular file `fd`,
// keeping the file itself (its links, owner and permissions). The old
// content is held first and put back when any step fails, so the file is
// either the new content or the old one.
void OverwriteInPlace(int fd, const std::string& bytes, const std::string& path) {
  struct stat info {};
  if (RetryOnInterrupt([&] { return ::fstat(fd, &info); }) != 0) {
    RaiseErrno(errno, "looking at", path);
  }
  const auto old_size = static_cast<std::size_t>(info.st_size);
  const std::string old_bytes =
      ReadStart(fd, old_size <= kMostHeldBack ? old_size : bytes.size(), path);

  int error = WriteAllAt(fd, bytes, 0);
  if (error == 0 && old_size > bytes.size()) error = Truncate(fd, bytes.size());
  if (error == 0) error = Sync(fd);
  if (error == 0) return;

  // Put the old content back: its bytes, then its length.
  WriteAllAt(fd, old_bytes, 0);
  if (old_bytes.size() == old_size) Truncate(fd, old_size);
  Sync(fd);
  RaiseErrno(error, "writing", path);
}

// Closes `fd`, raising the error of a failure; an interrupted close has
// closed it all the same.
void CloseOrRaise(int fd, const std::string& path) {
  if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, "flushing", path);
}

// The new content of an existing file that keeps its identity: a device, a
// FIFO or a socket is written as it stands, a regular file is overwritten
// in place. The bytes are held until Commit, so nothing changes before.
class InPlaceOutputFile : public OutputFile {
 public:
  InPlaceOutputFile(int fd, std::string target, bool regular)
      : fd_(fd), target_(std::move(target)), regular_(regular) {}
  ~InPlaceOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  InPlaceOutputFile(const InPlaceOutputFile&) = delete;
  InPlaceOutputFile& operator=(const InPlaceOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    content_ += bytes;
    return bytes.size();
  }

  void Commit() override {
    if (regular_) {
      OverwriteInPlace(fd_, content_, target_);
      // The content is on disk: a close that failed now would report no
      // write that the sync has not already confirmed.
      ::close(std::exchange(fd_, -1));
      return;
    }
    if (const int error = WriteAll(fd_, content_)) RaiseErrno(error, "writing", target_);
    CloseOrRaise(std::exchange(fd_, -1), target_);
  }

 private:
  int fd_;
  std::string target_;
  bool regular_;
  std::string content_;
};

// A new file in the target's directory: unnamed where the file system can
// hold one (nothing is left of it when the process is killed), else under a
// temporary name that the signal handlers remove.
struct NewFile {
  int fd = -1;
  std::string name;  // empty for an unnamed file
};

// The temporary names are ".compile-PID-N": a name of this form whose
// process no longer runs is what a run killed between naming its new file
// and the rename left, which the next run in that directory removes.
constexpr std::string_view kTemporaryPrefix = ".compile-";

void RemoveLeftTemporaries(std::string_view directory) {
  const std::string where = directory.empty() ? "." : std::string(directory);
  DIR* listing = ::opendir(where.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) continue;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() ||
        name.find_first_not_of("0123456789-") != std::string_view::npos || dash > 9) {
      continue;
    }
    const auto pid = static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(listing), entry->d_name, 0);
  }
  ::closedir(listing);
}

std::string TemporaryName(std::string_view directory, unsigned attempt) {
  std::string name = directory.empty() ? std::string() : std::string(directory) + "/";
  name +=
      std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
  return name;
}

// Gives the new file, or the errno of the failure.
int MakeNewFile(std::string_view directory, mode_t mode, NewFile& made) {
  const std::string where = directory.empty() ? "." : std::string(directory);
#ifdef O_TMPFILE
  made.fd =
      RetryOnInterrupt([&] { return ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
  if (made.fd >= 0) return 0;
  // A file system, or a kernel, without unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
#endif
  std::string pattern = directory.empty() ? std::string() : std::string(directory) + "/";
  pattern += ".compile-XXXXXX";
  if (pattern.size() > PATH_MAX) return ENAMETOOLONG;
  SignalsHeld held;
  made.fd = RetryOnInterrupt([&] { return ::mkostemp(pattern.data(), O_CLOEXEC); });
  if (made.fd < 0) return errno;
  made.name = pattern;
  std::memcpy(g_temporary_path, pattern.c_str(), pattern.size() + 1);
  g_temporary_active = 1;
  return 0;
}

// Removes a named temporary file; does nothing for an unnamed one.
void RemoveTemporary(const std::string& name) {
  if (name.empty()) return;
  SignalsHeld held;
  RetryOnInterrupt([&] { return ::unlink(name.c_str()); });
  g_temporary_active = 0;
}

// Gives the unnamed file `fd` the name `name`; 0 or the errno of the failure.
int LinkUnnamed(int fd, const std::string& name) {
  // AT_EMPTY_PATH needs a privilege; /proc names the open file for anyone.
  if (RetryOnInterrupt([&] { return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH); }) ==
      0) {
    return 0;
  }
  if (errno == EEXIST) return errno;
  const std::string proc_name = "/proc/self/fd/" + std::to_string(fd);
  const int linked = RetryOnInterrupt([&] {
    return ::linkat(AT_FDCWD, proc_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
  });
  return linked == 0 ? 0 : errno;
}

// The new content of a file written to a new file beside it, which takes
// the old one's place by rename on Commit: atomically, so a reader sees the
// old file or the new one, each complete.
class RenamingOutputFile : public OutputFile {
 public:
  RenamingOutputFile(NewFile file, std::string target, bool replaces)
      : file_(std::move(file)), target_(std::move(target)), replaces_(replaces) {}

  ~RenamingOutputFile() override {
    if (file_.fd >= 0) ::close(file_.fd);
    if (kept_fd_ >= 0) ::close(kept_fd_);
    if (!committed_) RemoveTemporary(file_.name);
  }
  RenamingOutputFile(const RenamingOutputFile&) = delete;
  RenamingOutputFile& operator=(const RenamingOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    std::size_t stored = 0;
    while (stored < bytes.size()) {
      const ssize_t written = RetryOnInterrupt(
          [&] { return ::write(file_.fd, bytes.data() + stored, bytes.size() - stored); });
      if (written == 0) break;  // no room: a short count
      if (written < 0) {
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
        RaiseErrno(errno, "writing", target_);
      }
      stored += static_cast<std::size_t>(written);
    }
    written_ += stored;
    return stored;
  }

  // The content is on disk before it takes the name, so after a crash the
  // name holds the old file or the new one, each complete.
  void Commit() override {
    if (const int error = Sync(file_.fd)) RaiseErrno(error, "flushing", target_);
    if (file_.name.empty()) NameUnnamedFile();
    // Where the rename may fail, the new file is kept open past its close,
    // so that the old file can be written over from it: the content is
    // never held in memory a second time. The close still reports a failed
    // write back, as it does for every descriptor closed.
    if (replaces_ && !committed_) {
      kept_fd_ = RetryOnInterrupt([&] { return ::fcntl(file_.fd, F_DUPFD_CLOEXEC, 0); });
      if (kept_fd_ < 0) RaiseErrno(errno, "flushing", target_);
    }
    if (::close(std::exchange(file_.fd, -1)) != 0 && errno != EINTR) {
      const int error = errno;
      // A new file that already took its name goes again.
      if (committed_) RetryOnInterrupt([&] { return ::unlink(target_.c_str()); });
      committed_ = false;
      RaiseErrno(error, "flushing", target_);
    }
    if (committed_) return;
    SignalsHeld held;
    if (RetryOnInterrupt([&] { return ::rename(file_.name.c_str(), target_.c_str()); }) == 0) {
      committed_ = true;
      g_temporary_active = 0;
      if (kept_fd_ >= 0) ::close(std::exchange(kept_fd_, -1));
      return;
    }
    const int error = errno;
    // The name cannot be replaced (a mount point, a directory that lets the
    // file be written but not replaced): write the file as it stands.
    if (!replaces_ || (error != EBUSY && error != EPERM && error != EACCES && error != EXDEV)) {
      RaiseErrno(error, "renaming", target_);
    }
    const std::string content = ReadBack();
    RetryOnInterrupt([&] { return ::unlink(file_.name.c_str()); });
    g_temporary_active = 0;
    committed_ = true;
    WriteOverExisting(content);
  }

 private:
  // A new file takes its name at once; one that replaces a file first takes
  // a temporary name, for the rename.
  void NameUnnamedFile() {
    if (!replaces_) {
      const int error = LinkUnnamed(file_.fd, target_);
      if (error == 0) {
        committed_ = true;
        return;
      }
      if (error != EEXIST) RaiseErrno(error, "creating", target_);
      replaces_ = true;  // a file of that name has appeared meanwhile
    }
    const std::string_view directory = ParentOf(target_);
    RemoveLeftTemporaries(directory);
    for (unsigned attempt = 0;; ++attempt) {
      std::string name = TemporaryName(directory, attempt);
      SignalsHeld held;
      const int error = LinkUnnamed(file_.fd, name);
      if (error == 0) {
        std::memcpy(g_temporary_path, name.c_str(), name.size() + 1);
        g_temporary_active = 1;
        file_.name = std::move(name);
        return;
      }
      if (error != EEXIST) RaiseErrno(error, "creating", target_);
    }
  }

  // The new content, from the new file kept open for this.
  std::string ReadBack() {
    std::string bytes(written_, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = RetryOnInterrupt([&] {
        return ::pread(kept_fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      });
      if (n < 0) RaiseErrno(errno, "writing", target_);
      if (n == 0) RaiseErrno(EIO, "writing", target_);  // the new file lost bytes
      got += static_cast<std::size_t>(n);
    }
    ::close(std::exchange(kept_fd_, -1));
    return bytes;
  }

  void WriteOverExisting(const std::string& content) {
    const int fd =
        RetryOnInterrupt([&] { return ::open(target_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY); });
    if (fd < 0) RaiseErrno(errno, "creating", target_);
    InPlaceOutputFile in_place(fd, target_, true);
    in_place.Write(content);
    in_place.Commit();
  }

  NewFile file_;
  std::string target_;
  bool replaces_;
  int kept_fd_ = -1;  // the new file, open for ReadBack while the rename may fail
  std::size_t written_ = 0;
  bool committed_ = false;
};

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

PosixFiles::PosixFiles() : new_file_mode_(0666 & ~CurrentUmask()) {}

std::unique_ptr<InputFile> PosixFiles::OpenForReading(const std::string& name) {
  const std::string path = ResolveName(name);
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) RaiseErrno(errno, "opening", path);
  auto file = std::make_unique<PosixInputFile>(fd, path);
  struct stat info {};
  if (RetryOnInterrupt([&] { return ::fstat(fd, &info); }) != 0) {
    RaiseErrno(errno, "opening", path);
  }
  if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, "opening", path);
  return file;
}

std::unique_ptr<OutputFile> PosixFiles::CreateReplacement(const std::string& name) {
  ResolvedName resolved = ResolveNameKnown(name);
  if (!resolved.known) {
    resolved.path = FollowLinks(std::move(resolved.path));
    if (!LookAt(resolved.path, resolved.info)) {
      return NewFileFor(resolved.path, new_file_mode_, nullptr);
    }
  }
  const std::string& target = resolved.path;
  const struct stat& info = resolved.info;
  if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, "creating", target);
  if (!S_ISREG(info.st_mode)) return OpenInPlace(target, O_WRONLY, false);
  // A file without its owner's write bit is read-only, also to root.
  if ((info.st_mode & S_IWUSR) == 0 ||
      RetryOnInterrupt([&] { return ::access(target.c_str(), W_OK); }) != 0) {
    RaiseErrno(EACCES, "creating", target);
  }
  if (info.st_nlink == 1) {
    // A set-user-ID or set-group-ID bit is never given to a new file.
    if (auto file = NewFileFor(target, info.st_mode & 0777, &info)) return file;
  }
  return OpenInPlace(target, O_RDWR, true);
}

bool PosixFiles::SameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  return LookAtName(first, a) && LookAtName(second, b) && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

std::optional<std::string> PosixFiles::ExistingFileName(const std::string& name) {
  ResolvedName resolved = ResolveNameKnown(name);
  if (resolved.known) return std::move(resolved.path);
  std::string path = FollowLinks(std::move(resolved.path));
  struct stat info {};
  if (!LookAt(path, info)) return std::nullopt;
  return path;
}

bool PosixFiles::LookAtName(const std::string& name, struct stat& info) {
  ResolvedName resolved = ResolveNameKnown(name);
  if (!resolved.known) return LookAt(resolved.path, info);
  info = resolved.info;
  return true;
}

std::unique_ptr<OutputFile> PosixFiles::OpenInPlace(const std::string& target, int access,
                                                    bool regular) {
  const int fd =
      RetryOnInterrupt([&] { return ::open(target.c_str(), access | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) RaiseErrno(errno, "creating", target);
  return std::make_unique<InPlaceOutputFile>(fd, target, regular);
}

std::unique_ptr<OutputFile> PosixFiles::NewFileFor(const std::string& target, mode_t mode,
                                                   const struct stat* old) {
  NewFile made;
  const int error = MakeNewFile(ParentOf(target), mode, made);
  if (error != 0) {
    if (old != nullptr && (error == EACCES || error == EPERM)) return nullptr;
    RaiseErrno(error, "creating", target);
  }
  auto file = std::make_unique<RenamingOutputFile>(made, target, old != nullptr);
  if (old != nullptr) {
    struct stat now {};
    if (RetryOnInterrupt([&] { return ::fstat(made.fd, &now); }) != 0) {
      RaiseErrno(errno, "creating", target);
    }
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        RetryOnInterrupt([&] { return ::fchown(made.fd, old->st_uid, old->st_gid); }) != 0) {
      return nullptr;
    }
  }
  // The mode of creation passed through the umask; an owner change clears
  // set-ID bits. So the bits are set last, exactly.
  if (RetryOnInterrupt([&] { return ::fchmod(made.fd, mode); }) != 0) {
    RaiseErrno(errno, "creating", target);
  }
  return file;
}

}  // namespace syllabra::posix
