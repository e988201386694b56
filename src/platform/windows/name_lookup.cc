#include "platform/windows/name_lookup.h"

#include <string>
#include <vector>

#include "platform/windows/calls.h"

namespace syllabra::windows_host {

std::vector<NameLookup::Match> WindowsNameLookup::Matches(const std::string& name) {
  if (name.empty()) return {};
  // Opened for no access at all: enough to ask what it is, and a device
  // or pipe is not disturbed.
  HANDLE handle = CreateFileW(WideFromOem(name).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  Kind kind = Kind::kFile;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    kind = Kind::kStream;
  } else {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      kind = Kind::kDirectory;
    }
  }
  CloseHandle(handle);
  return {{name, kind}};
}

}  // namespace syllabra::windows_host
