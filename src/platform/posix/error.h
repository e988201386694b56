#ifndef COMPILE_PLATFORM_POSIX_ERROR_H_
#define COMPILE_PLATFORM_POSIX_ERROR_H_

#include <string>
#include <string_view>

#include "errors/fatal_error.h"
#include "platform/host_error.h"

namespace syllabra {

// What ENOENT says is missing: it has two DOS causes, a missing file or a
// missing directory on its path.
enum class MissingEntry { kFile, kDirectory };

// The error number for the errno `error`, ENOENT's as `missing` says.
DosNumber DosNumberForErrno(int error, MissingEntry missing);

// The whole failure of `operation` on `path` (empty for standard output and
// the keyboard): its number, errno and strerror's words, kept together so
// that a report can give the host's own words beside the program's.
FatalError PosixError(int error, MissingEntry missing, HostOperation operation, std::string path);

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_POSIX_ERROR_H_
