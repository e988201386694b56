#ifndef COMPILE_PLATFORM_WINDOWS_ERROR_H_
#define COMPILE_PLATFORM_WINDOWS_ERROR_H_

#include <string>
#include <string_view>

#include "errors/fatal_error.h"
#include "platform/host_error.h"

namespace syllabra {

// The error number for the Windows error code `code` (GetLastError). The
// file services' codes 1 to 6 and 15 are the DOS codes themselves.
DosNumber DosNumberForWindowsError(unsigned long code);

// The whole failure of `operation` on `path` (empty for standard output and
// the keyboard), with FormatMessage's `words` for the code.
FatalError WindowsError(unsigned long code, HostOperation operation, std::string path,
                        std::string words);

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_WINDOWS_ERROR_H_
