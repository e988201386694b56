/*
 * Builds the FatalError for a failed host call: the errno is mapped to an error number, then
 * joined with the operation, the path and strerror's text.
 */
#include "platform/posix/error.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "errors/error_numbers.h"

namespace syllabra {

DosNumber DosNumberForErrno(int error, MissingEntry missing) {
  switch (error) {
    case ENOENT:
      // Only ENOENT depends on what the caller found missing; ENOTDIR below is a path error
      // whatever it says.
      return {missing == MissingEntry::kDirectory ? kPathNotFound : kFileNotFound, true};
    case ENOTDIR:
      return {kPathNotFound, true};
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return {kAccessDenied, true};
    case EMFILE:
    case ENFILE:
      return {kTooManyFiles, true};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return {kDiskFull, true};
    case EIO:
      return {kBadMedia, true};
    case ENAMETOOLONG:
    case ELOOP:
      return {kBadFileName, true};
    case EBADF:
      return {kBadHandle, true};
    case ENXIO:
    case ENODEV:
      return {kDeviceUnavailable, true};
    default:
      // An errno without a counterpart keeps its own value, and the false flag tells it apart from
      // a mapped number.
      return {error, false};
  }
}

FatalError PosixError(int error, MissingEntry missing, HostOperation operation, std::string path) {
  const DosNumber dos = DosNumberForErrno(error, missing);
  // The program has one thread, so strerror's static buffer is safe here.
  std::string words = std::strerror(error);  // NOLINT(concurrency-mt-unsafe)
  // Both numbers travel on, the mapped one first and the raw errno inside the host's part.
  return {dos.number, {error, dos.has_counterpart, operation, std::move(path), std::move(words)}};
}

}  // namespace syllabra
