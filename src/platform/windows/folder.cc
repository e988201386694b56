#include "platform/windows/folder.h"

#include <aclapi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "platform/windows/interrupt.h"

namespace syllabra::windows_host {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Tries enough temporary names to pass any that are still in use.
constexpr unsigned kMostTemporaryNames = 100;

// The attributes that a replaced file hands on to its new content; a new
// file has only the archive attribute, as any file the system creates.
constexpr DWORD kInheritedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether `error` says only that a name stands for nothing.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Opens whatever `name` stands for, a directory too, only to look at it.
HANDLE OpenToLookAt(const std::wstring& name) {
  return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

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

// Puts the open file `handle` under the name `target`; false on failure.
bool RenameOpenFile(HANDLE handle, const std::wstring& target, bool replace) {
  const std::wstring name = SystemPath(target);
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(rename->FileName, name.data(), name_bytes);
  return SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// Whether the security descriptor of `handle` holds entries of its own,
// which a new file in the folder would not get: then it is written in place.
bool HasOwnAccessEntries(HANDLE handle) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;  // what cannot be read cannot be kept
  }
  bool own = false;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(descriptor, &control, &revision) ||
      (control & SE_DACL_PROTECTED) != 0) {
    own = true;
  }
  for (DWORD i = 0; !own && dacl != nullptr && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) {
      own = true;
    } else if ((static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) == 0) {
      own = true;
    }
  }
  LocalFree(descriptor);
  return own;
}

// A file opened to be written: an existing one, or a new one that is
// marked to be deleted when its handle closes until it is named, so that a
// run ended at any moment, even killed, leaves nothing.
class WindowsWritableFile : public WritableFile {
 public:
  WindowsWritableFile(HANDLE handle, std::string name, bool device)
      : handle_(handle), name_(std::move(name)), device_(device) {}

  // A new file, under its temporary name.
  WindowsWritableFile(HANDLE handle, std::string name, std::wstring temporary)
      : handle_(handle),
        name_(std::move(name)),
        device_(false),
        temporary_(std::move(temporary)),
        delete_pending_(SetDeletePending(handle_, true)) {}

  ~WindowsWritableFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (temporary_.empty()) return;
    TidyLock held;
    if (!delete_pending_) DeleteFileW(temporary_.c_str());
    g_tidy.temporary.clear();
  }
  WindowsWritableFile(const WindowsWritableFile&) = delete;
  WindowsWritableFile& operator=(const WindowsWritableFile&) = delete;

  FileIdentity identity() override { return IdentityOfHandle(handle_).value_or(FileIdentity{}); }

  FileState state() override {
    const auto state = StateOfHandle(handle_);
    if (!state) RaiseLastError(HostOperation::kLookAt, name_);
    return *state;
  }

  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) RaiseLastError(HostOperation::kLookAt, name_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset) override {
    MoveTo(offset);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), ChunkSize(buffer.size()), &got, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;
      RaiseLastError(HostOperation::kReadOldContent, name_);
    }
    return got;
  }

  std::size_t WriteAt(std::string_view bytes, std::uint64_t offset) override {
    if (!device_) MoveTo(offset);
    std::size_t stored = 0;
    while (stored < bytes.size()) {
      DWORD written = 0;
      const BOOL wrote = WriteFile(handle_, bytes.data() + stored, ChunkSize(bytes.size() - stored),
                                   &written, nullptr);
      stored += written;
      // A full disk is reported in the host's own words, as every failure is.
      if (!wrote) RaiseLastError(HostOperation::kWrite, name_);
      if (written == 0) RaiseWindowsError(ERROR_DISK_FULL, HostOperation::kWrite, name_);
    }
    return stored;
  }

  void Truncate(std::uint64_t size) override {
    MoveTo(size);
    if (!SetEndOfFile(handle_)) RaiseLastError(HostOperation::kWrite, name_);
  }

  void Sync() override {
    if (!FlushFileBuffers(handle_)) RaiseLastError(HostOperation::kFlush, name_);
  }

  void Lock() override {
    OVERLAPPED whole{};
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) return;
    // A file system without locks keeps no second run out.
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return;
    RaiseWindowsError(error, HostOperation::kLock, name_);
  }

  void Close() override {
    // A new file keeps its handle until it is named through it; the flush
    // has confirmed its writes.
    if (!temporary_.empty() && delete_pending_) return;
    if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      RaiseLastError(HostOperation::kFlush, name_);
    }
  }

  HANDLE handle() const { return handle_; }

  // Names the new file `target`; false when the name cannot be taken
  // (`replace` false and a file has it, or a file that refuses to be
  // replaced).
  bool Place(const std::wstring& target, bool replace) {
    TidyLock held;
    if (delete_pending_) {
      if (!SetDeletePending(handle_, false)) RaiseLastError(HostOperation::kRename, name_);
      if (!RenameOpenFile(handle_, target, replace)) {
        const DWORD error = GetLastError();
        SetDeletePending(handle_, true);
        if (Refused(error)) return false;
        RaiseWindowsError(error, HostOperation::kRename, name_);
      }
      delete_pending_ = false;
    } else if (!MoveFileExW(temporary_.c_str(), target.c_str(),
                            MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0))) {
      const DWORD error = GetLastError();
      if (Refused(error)) return false;
      RaiseWindowsError(error, HostOperation::kRename, name_);
    }
    temporary_.clear();
    g_tidy.temporary.clear();
    return true;
  }

 private:
  static bool Refused(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ||
           error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_NOT_SAME_DEVICE;
  }

  void MoveTo(std::uint64_t offset) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) {
      RaiseLastError(HostOperation::kWrite, name_);
    }
  }

  HANDLE handle_;
  std::string name_;
  bool device_;
  std::wstring temporary_;  // a new file's name until it is placed
  bool delete_pending_ = false;
};

}  // namespace

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  // A device ("NUL", "CON") is no file, and so never the source.
  if (GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileState> StateOfHandle(HANDLE handle) {
  const auto identity = IdentityOfHandle(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!identity || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  FileState state;
  state.identity = *identity;
  state.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kDirectory
                                                                       : EntryKind::kRegular;
  state.links = info.nNumberOfLinks;
  state.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  state.modified =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  return state;
}

Entry WindowsFolder::LookAt(std::string_view name) {
  if (name == "." || name == "..") return {EntryKind::kDirectory, {}, 1, true, true};
  const std::string path = PathOf(name);
  const std::wstring wide = WideFromOem(path);
  HANDLE file = OpenToLookAt(wide);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (!IsMissing(error)) RaiseWindowsError(error, HostOperation::kLookAt, path);
    // A link to nothing: opening it to write reports that.
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return {EntryKind::kRegular, {}, 1, true, true};
    }
    return {};
  }
  Entry entry{EntryKind::kDevice, {}, 1, true, true};
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
    entry.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kDirectory
                                                                         : EntryKind::kRegular;
    entry.identity = {info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    entry.links = info.nNumberOfLinks;
  }
  CloseHandle(file);
  return entry;
}

std::vector<std::string> WindowsFolder::Names() {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideFromOem(path_ + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = OemFromWide(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string WindowsFolder::ReadLink(std::string_view name) {
  // LookAt never reports a link: the system follows them.
  RaiseWindowsError(ERROR_INVALID_FUNCTION, HostOperation::kLookAt, PathOf(name));
}

std::unique_ptr<Folder> WindowsFolder::OpenFolder(std::string_view name, std::string shown) {
  const DWORD attributes = GetFileAttributesW(WideFromOem(PathOf(name)).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    RaiseWindowsError(ERROR_PATH_NOT_FOUND, HostOperation::kCreate, shown);
  }
  return std::make_unique<WindowsFolder>(std::move(shown));
}

std::unique_ptr<WritableFile> WindowsFolder::OpenExisting(std::string_view name,
                                                          EntryKind /*kind*/) {
  const std::string path = PathOf(name);
  const std::wstring wide = WideFromOem(path);
  HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A device that cannot be read ("NUL" reads, a printer port may not).
    handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseWindowsError(error, HostOperation::kCreate, path);
    if (GetFileType(handle) == FILE_TYPE_DISK) {
      CloseHandle(handle);
      RaiseWindowsError(error, HostOperation::kCreate, path);
    }
  }
  const bool device = GetFileType(handle) != FILE_TYPE_DISK;
  auto file = std::make_unique<WindowsWritableFile>(handle, path, device);
  // A read-only file stays so, whoever runs the program.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!device && GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    RaiseWindowsError(ERROR_ACCESS_DENIED, HostOperation::kCreate, path);
  }
  return file;
}

std::unique_ptr<WritableFile> WindowsFolder::CreateTemporary(std::string_view name,
                                                             const WritableFile* old) {
  const std::string shown = PathOf(name);
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (const auto* like = dynamic_cast<const WindowsWritableFile*>(old)) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(like->handle(), &info) || HasOwnAccessEntries(like->handle())) {
      return nullptr;
    }
    attributes |= info.dwFileAttributes & kInheritedAttributes;
  }
  for (unsigned attempt = 0; attempt < kMostTemporaryNames; ++attempt) {
    std::wstring temporary = WideFromOem(path_ + TemporaryFileName(GetCurrentProcessId(), attempt));
    TidyLock held;
    HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                nullptr, CREATE_NEW, attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      g_tidy.temporary = temporary;
      return std::make_unique<WindowsWritableFile>(handle, shown, std::move(temporary));
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS) continue;
    if (old != nullptr && error == ERROR_ACCESS_DENIED) return nullptr;
    RaiseWindowsError(error, HostOperation::kCreate, shown);
  }
  RaiseWindowsError(ERROR_FILE_EXISTS, HostOperation::kCreate, shown);
}

Naming WindowsFolder::LinkNew(WritableFile& file, std::string_view name) {
  return dynamic_cast<WindowsWritableFile&>(file).Place(WideFromOem(PathOf(name)), false)
             ? Naming::kNamed
             : Naming::kTaken;
}

std::unique_ptr<WritableFile> WindowsFolder::Claim(std::string_view name) {
  const std::string path = PathOf(name);
  HANDLE handle = CreateFileW(WideFromOem(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    return std::make_unique<WindowsWritableFile>(handle, path, false);
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return nullptr;
  RaiseWindowsError(error, HostOperation::kCreate, path);
}

bool WindowsFolder::RenameOver(WritableFile& file, std::string_view name) {
  return dynamic_cast<WindowsWritableFile&>(file).Place(WideFromOem(PathOf(name)), true);
}

Entry WindowsFolder::ExchangeBack(WritableFile& /*file*/, std::string_view name) {
  RaiseWindowsError(ERROR_INVALID_FUNCTION, HostOperation::kRename, PathOf(name));
}

bool WindowsFolder::RemoveIfAbandoned(std::string_view name, const FileIdentity& identity) {
  // A live run holds its new file open, shared with nobody: opening it
  // fails then.
  HANDLE handle = CreateFileW(WideFromOem(PathOf(name)).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool removed = IdentityOfHandle(handle) == identity && SetDeletePending(handle, true);
  CloseHandle(handle);
  return removed;
}

}  // namespace syllabra::windows_host
