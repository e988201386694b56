#ifndef COMPILE_PLATFORM_WINDOWS_CALLS_H_
#define COMPILE_PLATFORM_WINDOWS_CALLS_H_

// Only the parts of the Win32 API that the host uses.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "errors/fatal_error.h"

namespace syllabra::windows_host {

// Failure codes. windows_error.cc turns a code into its error number; here
// the system's own words for it are added.

// FormatMessage's text for `code`, without its final period and line end.
std::string WindowsWords(DWORD code);

[[noreturn]] void RaiseWindowsError(DWORD code, HostOperation operation, const std::string& path);

[[noreturn]] void RaiseLastError(HostOperation operation, const std::string& path);

// Text. The command tail and file names are bytes of the OEM code page, the
// one the console shows them in; the system takes names as UTF-16.

std::wstring WideFromOem(std::string_view bytes);

std::string OemFromWide(std::wstring_view wide);

// The most bytes handed to one ReadFile or WriteFile.
DWORD ChunkSize(std::size_t size);

// Writes all of `bytes`; gives 0 or the Windows error of the failure. A
// write that stores nothing is a failure: the device has no room left.
DWORD WriteAll(HANDLE handle, std::string_view bytes);

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_CALLS_H_
