#include "platform/windows_files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/windows_interrupt.h"

namespace syllabra::windows_host {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens whatever `name` stands for, a directory too, only to look at it.
HANDLE OpenToLookAt(const std::wstring& name) {
  return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// The file that `name` finally stands for, spelled as the file system holds
// it: links are followed and an existing name keeps its own spelling. A name
// that stands for nothing yet is kept as given.
std::wstring FinalPath(const std::wstring& name) {
  HANDLE file = OpenToLookAt(name);
  if (file == INVALID_HANDLE_VALUE) return name;
  std::wstring path(MAX_PATH, L'\0');
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), ChunkSize(path.size()), kFlags);
  if (length >= path.size()) {
    path.resize(length);
    length = GetFinalPathNameByHandleW(file, path.data(), ChunkSize(path.size()), kFlags);
  }
  CloseHandle(file);
  if (length == 0 || length >= path.size()) return name;
  path.resize(length);
  return path;
}

// The directory part of `path` with its final separator: up to the last "\"
// or "/", or a drive "C:"; empty for a name in the current directory.
std::wstring_view DirectoryOf(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring_view::npos) return path.substr(0, separator + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return {};
}

class WindowsInputFile : public InputFile {
 public:
  WindowsInputFile(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~WindowsInputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  std::size_t Read(std::span<char> buffer) override {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), ChunkSize(buffer.size()), &got, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;
      RaiseLastError("reading", name_);
    }
    return got;
  }

  void Close() override {
    if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      RaiseLastError("closing", name_);
    }
  }

  std::string name() const override { return name_; }

 private:
  HANDLE handle_;
  std::string name_;
};

// Marks the open file `handle` to go when its last handle closes, or not.
bool SetDeletePending(HANDLE handle, bool pending) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = pending ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// `path` as the file system's own full name ("\??\C:\dir\name"), which
// renaming an open file takes.
std::wstring SystemPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), ChunkSize(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length);
    length = GetFullPathNameW(path.c_str(), ChunkSize(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + full.substr(4);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Puts the open file `handle` in the place of `target`; false on failure.
bool RenameOpenFile(HANDLE handle, const std::wstring& target) {
  const std::wstring name = SystemPath(target);
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, name.data(), name_bytes);
  return SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// The new content of a file, in a new file beside it that takes the old
// one's place on Commit. The new file is marked to go when its handle
// closes, so a process ended at any moment, even killed, leaves nothing;
// the mark is lifted only to move the complete file into place.
class WindowsOutputFile : public OutputFile {
 public:
  WindowsOutputFile(HANDLE handle, std::wstring temporary, std::wstring target, std::string name)
      : handle_(handle),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        name_(std::move(name)),
        delete_pending_(SetDeletePending(handle_, true)) {}

  ~WindowsOutputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (committed_) return;
    TidyLock held;
    DeleteFileW(temporary_.c_str());
    g_tidy.temporary.clear();
  }
  WindowsOutputFile(const WindowsOutputFile&) = delete;
  WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    std::size_t stored = 0;
    while (stored < bytes.size()) {
      DWORD written = 0;
      const BOOL wrote = WriteFile(handle_, bytes.data() + stored, ChunkSize(bytes.size() - stored),
                                   &written, nullptr);
      stored += written;
      if (!wrote) {
        const DWORD error = GetLastError();
        // A short count: the disk is full.
        if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) break;
        RaiseWindowsError(error, "writing", name_);
      }
      if (written == 0) break;
    }
    return stored;
  }

  void Commit() override {
    if (!FlushFileBuffers(handle_)) RaiseLastError("flushing", name_);
    TidyLock held;
    if (delete_pending_) {
      if (!SetDeletePending(handle_, false)) RaiseLastError("renaming", name_);
      if (!RenameOpenFile(handle_, target_)) {
        const DWORD error = GetLastError();
        SetDeletePending(handle_, true);
        RaiseWindowsError(error, "renaming", name_);
      }
      committed_ = true;
      g_tidy.temporary.clear();
      CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
      return;
    }
    if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      RaiseLastError("flushing", name_);
    }
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      RaiseLastError("renaming", name_);
    }
    committed_ = true;
    g_tidy.temporary.clear();
  }

 private:
  HANDLE handle_;
  std::wstring temporary_;
  std::wstring target_;
  std::string name_;
  bool delete_pending_;
  bool committed_ = false;
};

// Writes all of `bytes` at `offset` of `handle`; 0 or the Windows error.
DWORD WriteAllAt(HANDLE handle, std::string_view bytes, std::uint64_t offset) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) return GetLastError();
  return WriteAll(handle, bytes);
}

DWORD CutAt(HANDLE handle, std::uint64_t size) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    return GetLastError();
  }
  return 0;
}

// The new content of an existing file that keeps its identity: a device is
// written as it stands, a file with more than one link is overwritten in
// place, its old content held and put back when a step fails.
class InPlaceOutputFile : public OutputFile {
 public:
  InPlaceOutputFile(HANDLE handle, std::string name, bool regular)
      : handle_(handle), name_(std::move(name)), regular_(regular) {}
  ~InPlaceOutputFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  InPlaceOutputFile(const InPlaceOutputFile&) = delete;
  InPlaceOutputFile& operator=(const InPlaceOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    content_ += bytes;
    return bytes.size();
  }

  void Commit() override {
    if (!regular_) {
      if (const DWORD error = WriteAll(handle_, content_))
        RaiseWindowsError(error, "writing", name_);
    } else {
      Overwrite();
    }
    // The content is on disk: a failing close reports no write that the
    // flush has not already confirmed.
    CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  void Overwrite() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) RaiseLastError("looking at", name_);
    const auto old_size = static_cast<std::uint64_t>(size.QuadPart);
    std::string old_bytes(static_cast<std::size_t>(old_size), '\0');
    std::size_t got = 0;
    while (got < old_bytes.size()) {
      DWORD n = 0;
      if (!ReadFile(handle_, old_bytes.data() + got, ChunkSize(old_bytes.size() - got), &n,
                    nullptr)) {
        RaiseLastError("reading the old object file", name_);
      }
      if (n == 0) break;
      got += n;
    }
    old_bytes.resize(got);

    DWORD error = WriteAllAt(handle_, content_, 0);
    if (error == 0 && old_size > content_.size()) error = CutAt(handle_, content_.size());
    if (error == 0 && !FlushFileBuffers(handle_)) error = GetLastError();
    if (error == 0) return;
    WriteAllAt(handle_, old_bytes, 0);
    CutAt(handle_, old_bytes.size());
    FlushFileBuffers(handle_);
    RaiseWindowsError(error, "writing", name_);
  }

  HANDLE handle_;
  std::string name_;
  bool regular_;
  std::string content_;
};

// The attributes that a replaced file hands on to its new content; a new
// file has only the archive attribute, as any file the system creates.
constexpr DWORD kInheritedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether `name` stands for a device, such as "NUL" or "CON".
bool IsDevice(const std::wstring& name) {
  HANDLE file = OpenToLookAt(name);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(file) != FILE_TYPE_DISK;
  CloseHandle(file);
  return device;
}

// Whether `error` says only that a name stands for nothing.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

}  // namespace

std::unique_ptr<InputFile> WindowsFiles::OpenForReading(const std::string& name) {
  // Without backup semantics a directory does not open: access denied.
  HANDLE handle =
      CreateFileW(WideFromOem(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) RaiseLastError("opening", name);
  return std::make_unique<WindowsInputFile>(handle, name);
}

std::unique_ptr<OutputFile> WindowsFiles::CreateReplacement(const std::string& name) {
  std::wstring target = FinalPath(WideFromOem(name));
  if (auto in_place = OpenInPlace(name)) return in_place;
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) RaiseWindowsError(error, "creating", name);
    attributes = 0;
  } else if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    RaiseWindowsError(ERROR_ACCESS_DENIED, "creating", name);
  }
  attributes = (attributes & kInheritedAttributes) | FILE_ATTRIBUTE_ARCHIVE;

  const std::wstring stem = std::wstring(DirectoryOf(target)) + L".compile-" +
                            std::to_wstring(GetCurrentProcessId()) + L"-";
  for (unsigned attempt = 0;; ++attempt) {
    std::wstring temporary = stem + std::to_wstring(attempt) + L".tmp";
    TidyLock held;
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      g_tidy.temporary = temporary;
      return std::make_unique<WindowsOutputFile>(handle, std::move(temporary), std::move(target),
                                                 name);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == kMostAttempts) {
      RaiseWindowsError(error, "creating", name);
    }
  }
}

bool WindowsFiles::SameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  return Identify(first, a) && Identify(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::optional<std::string> WindowsFiles::ExistingFileName(const std::string& name) {
  const std::wstring wide = WideFromOem(name);
  if (IsDevice(wide)) return name;
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) return std::nullopt;
    RaiseWindowsError(error, "looking at", name);
  }
  return OemFromWide(FinalPath(wide));
}

bool WindowsFiles::Identify(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = OpenToLookAt(WideFromOem(name));
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsMissing(error)) return false;
    RaiseWindowsError(error, "looking at", name);
  }
  // A device ("NUL", "CON") is no file, and so never the source.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  const bool known = GetFileInformationByHandle(file, &info);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!known) RaiseWindowsError(error, "looking at", name);
  return true;
}

std::unique_ptr<OutputFile> WindowsFiles::OpenInPlace(const std::string& name) {
  HANDLE handle = CreateFileW(WideFromOem(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A device that cannot be read ("NUL" reads, a printer port may not).
    handle =
        CreateFileW(WideFromOem(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;  // the checks that follow report it
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      return std::make_unique<InPlaceOutputFile>(handle, name, false);
    }
    CloseHandle(handle);
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    return std::make_unique<InPlaceOutputFile>(handle, name, false);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return std::make_unique<InPlaceOutputFile>(handle, name, true);
  }
  CloseHandle(handle);
  return nullptr;
}

}  // namespace syllabra::windows_host
