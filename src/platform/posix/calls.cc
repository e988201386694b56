/*
 * Turns the results of POSIX calls into the program's own types: stat data into kinds, identities
 * and states, and errno values into exceptions or return codes. The raising functions end in
 * PosixError, or in bad_alloc for ENOMEM, while AwaitReady and WriteAll hand the errno back, so
 * that a caller may raise it, keep it or drop it.
 */
#include "platform/posix/calls.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "platform/posix/error.h"

namespace syllabra::posix {

// Failure codes. This is the one place where errno becomes an error number.

std::string_view ParentOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  // The root keeps its slash: "/x" gives "/", since an empty result would mean a bare name.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kSymbolicLink;
  if (S_ISSOCK(mode)) return EntryKind::kSocket;
  // Character and block devices and FIFOs all end up here.
  return EntryKind::kDevice;
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileState StateOf(const struct stat& info) {
  // The time is in nanoseconds, so 2 s and 5 ns give 2000000005; the seconds are widened before
  // the multiplication, which could overflow a 32-bit time_t.
  return {IdentityOf(info), KindOf(info.st_mode), static_cast<std::uint64_t>(info.st_nlink),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as one; a failed stat counts as
  // no directory.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT names a missing directory when the path's parent is not one.
MissingEntry WhatIsMissing(int error, const std::string& path) {
  if (error != ENOENT) return MissingEntry::kFile;
  const std::string_view parent = ParentOf(path);
  // For "a/b" without a folder "a" the directory is missing; a bare name has no parent to test, so
  // the file is.
  return !parent.empty() && !IsDirectory(std::string(parent)) ? MissingEntry::kDirectory
                                                              : MissingEntry::kFile;
}

}  // namespace

[[noreturn]] void RaiseErrno(int error, HostOperation operation, const std::string& path) {
  // The host out of memory is the program out of memory.
  if (error == ENOMEM) throw std::bad_alloc();
  throw PosixError(error, WhatIsMissing(error, path), operation, path);
}

[[noreturn]] void RaiseErrnoKnown(int error, MissingEntry missing, HostOperation operation,
                                  const std::string& path) {
  if (error == ENOMEM) throw std::bad_alloc();
  throw PosixError(error, missing, operation, path);
}

void LockExclusively(int fd, const std::string& path) {
  if (RetryOnInterrupt([&] { return ::flock(fd, LOCK_EX); }) == 0) return;
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return;
  RaiseErrno(errno, HostOperation::kLock, path);
}

int AwaitReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  if (RetryOnInterrupt([&] { return ::poll(&entry, 1, -1); }) < 0) return errno;
  // poll succeeds even on a descriptor that is not open and marks it only in revents. POLLERR and
  // POLLHUP pass as ready, leaving the error to the caller's next read or write.
  return (entry.revents & POLLNVAL) != 0 ? EBADF : 0;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      // After 4 of 10 bytes the view holds the last 6, so nothing is written twice.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return ENOSPC;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (const int error = AwaitReady(fd, POLLOUT)) return error;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace syllabra::posix
