#ifndef COMPILE_PLATFORM_POSIX_CALLS_H_
#define COMPILE_PLATFORM_POSIX_CALLS_H_

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "errors/fatal_error.h"
#include "platform/files.h"
#include "platform/posix/error.h"

namespace syllabra::posix {

// The directory part of `path`: empty for a bare name, "/" for a name in
// the root.
std::string_view ParentOf(std::string_view path);

// What a file's mode says it is.
EntryKind KindOf(mode_t mode);

// Which file `info` is of: its device and inode.
FileIdentity IdentityOf(const struct stat& info);

// What `info` says of a file.
FileState StateOf(const struct stat& info);

// Failure codes. This is the one place where errno becomes an error number.
[[noreturn]] void RaiseErrno(int error, HostOperation operation, const std::string& path);

// As RaiseErrno, where the caller knows what ENOENT says is missing.
[[noreturn]] void RaiseErrnoKnown(int error, MissingEntry missing, HostOperation operation,
                                  const std::string& path);

// Calls `call` again for as long as a signal interrupts it. Not for close:
// an interrupted close has closed the descriptor all the same.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

// Waits until no other open file holds the lock of the file `fd`, then
// takes it; `path` is the file's, for reports. A file system without locks
// (some network and FUSE ones) keeps no other run out: refusing would
// leave its files unwritable. Raises the error of any other failure.
void LockExclusively(int fd, const std::string& path);

// Waits until `fd` is ready for `events`, for a descriptor that the caller
// set non-blocking; gives 0 or the errno of the failure.
int AwaitReady(int fd, short events);

// Writes all of `bytes`, going on after interruptions and partial writes,
// and waiting for a non-blocking descriptor that is not ready; gives 0 or
// the errno of the failure. A write that stores nothing is a failure: the
// device has no room left.
int WriteAll(int fd, std::string_view bytes);

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_CALLS_H_
