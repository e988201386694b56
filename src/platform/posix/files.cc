/*
 * Opens source files for reading, and the starting folder from which a path is walked. A name is
 * first matched to the file system's spelling, then opened, and the descriptor passes to an object
 * that closes it. Failed calls are raised with the operation and path, so callers get back only
 * opened objects.
 */
#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/path_syntax.h"
#include "platform/posix/calls.h"
#include "platform/posix/folder.h"
#include "platform/posix/names.h"
#include "platform/posix/signals.h"

namespace syllabra::posix {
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
    if (got < 0) RaiseErrno(errno, HostOperation::kRead, path_);
    return static_cast<std::size_t>(got);
  }

  void Close() override {
    // The member becomes -1 before the close, so the destructor cannot close that number again,
    // even when an error is raised here. EINTR is neither retried nor raised: Linux has already
    // freed the descriptor by then.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno, HostOperation::kClose, path_);
  }

  std::optional<FileIdentity> identity() override { return identity_; }

  std::optional<FileState> state() override {
    struct stat info {};
    if (RetryOnInterrupt([&] { return ::fstat(fd_, &info); }) != 0) {
      RaiseErrno(errno, HostOperation::kLookAt, path_);
    }
    return StateOf(info);
  }

  void Lock() override { LockExclusively(fd_, path_); }

  // No share modes: the lock orders this program's runs, and the exchange
  // finds an editor's save.
  void KeepWritersOut(bool /*kept_out*/) override {}

  // Looks at the file once: a directory is refused, and its identity kept.
  void Settle() {
    struct stat info {};
    if (RetryOnInterrupt([&] { return ::fstat(fd_, &info); }) != 0) {
      RaiseErrno(errno, HostOperation::kOpen, path_);
    }
    // Opening a directory read-only succeeds on POSIX, so it must be refused here rather than at
    // the first read.
    if (S_ISDIR(info.st_mode)) RaiseErrno(EISDIR, HostOperation::kOpen, path_);
    identity_ = IdentityOf(info);
  }

 private:
  int fd_;
  std::string path_;
  FileIdentity identity_;
};

// Ties the signal hold to this object's lifetime: destroying it ends the hold.
class HeldSignals : public HeldInterrupts {
 private:
  SignalsHeld held_;
};

}  // namespace

const PathSyntax& PosixFiles::path_syntax() const { return kPosixPathSyntax; }

std::unique_ptr<InputFile> PosixFiles::OpenForReading(const std::string& name) {
  const std::string path = ResolveName(name);
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) RaiseErrno(errno, HostOperation::kOpen, path);
  // The object owns the descriptor before Settle can raise, so a refused file is still closed.
  auto file = std::make_unique<PosixInputFile>(fd, path);
  file->Settle();
  return file;
}

// "/usr/lib" opens the root and leaves "usr/lib" in `rest`; "src/a" opens the current folder and
// stays whole. `rest` points into the caller's characters, which must outlive it.
std::unique_ptr<Folder> PosixFiles::OpenStart(std::string_view path, std::string_view& rest) {
  rest = path;
  if (!path.starts_with('/')) return PosixFolder::Open(AT_FDCWD, ".", "");
  rest.remove_prefix(1);
  return PosixFolder::Open(AT_FDCWD, "/", "/");
}

std::unique_ptr<HeldInterrupts> PosixFiles::HoldInterrupts() {
  return std::make_unique<HeldSignals>();
}

}  // namespace syllabra::posix
