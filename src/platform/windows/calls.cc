/*
 * Turns failed Win32 calls into exceptions, converts text between the OEM code page and UTF-16,
 * and writes byte runs whole. RaiseLastError passes the thread's last error to RaiseWindowsError,
 * which attaches the text from WindowsWords. WriteAll returns its error code instead, so its
 * caller decides whether to report it.
 */
#include "platform/windows/calls.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>

#include "platform/windows/error.h"

namespace syllabra::windows_host {

std::string WindowsWords(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string words =
      length == 0 ? "Windows error " + std::to_string(code) : std::string(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

[[noreturn]] void RaiseWindowsError(DWORD code, HostOperation operation, const std::string& path) {
  // The host out of memory is the program out of memory.
  if (code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY) throw std::bad_alloc();
  throw WindowsError(code, operation, path, WindowsWords(code));
}

// Call it straight after the failed call, since another API call in between may replace the last
// error.
[[noreturn]] void RaiseLastError(HostOperation operation, const std::string& path) {
  RaiseWindowsError(GetLastError(), operation, path);
}

std::wstring WideFromOem(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // The first call only measures; the size is passed explicitly, so no terminator is counted.
  const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string OemFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

DWORD ChunkSize(std::size_t size) {
  // A DWORD has 32 bits: uncapped, a size of 4 GiB would become 0.
  return static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
}

DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), ChunkSize(bytes.size()), &written, nullptr)) {
      return GetLastError();
    }
    if (written == 0) return ERROR_DISK_FULL;
    // A write may take only part of the bytes, so the loop goes on with what is left.
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace syllabra::windows_host
