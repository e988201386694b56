#include "platform/windows/files.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/path_syntax.h"
#include "platform/windows/calls.h"
#include "platform/windows/folder.h"
#include "platform/windows/interrupt.h"

namespace syllabra::windows_host {
namespace {

class WindowsInputFile : public InputFile {
 public:
  WindowsInputFile(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~WindowsInputFile() override {
    KeepWritersOut(false);
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  std::size_t Read(std::span<char> buffer) override {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer.data(), ChunkSize(buffer.size()), &got, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;
      RaiseLastError(HostOperation::kRead, name_);
    }
    return got;
  }

  void Close() override {
    if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      RaiseLastError(HostOperation::kClose, name_);
    }
  }

  std::string name() const override { return name_; }

  std::optional<FileIdentity> identity() override { return IdentityOfHandle(handle_); }

  std::optional<FileState> state() override { return StateOfHandle(handle_); }

  void Lock() override {
    // One byte far past any end of a file: the lock orders the runs that
    // rewrite the file and keeps no write of its content out, not even
    // this run's own through another handle.
    OVERLAPPED beyond_any_end{};
    beyond_any_end.OffsetHigh = 0x7fffffff;
    if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &beyond_any_end)) return;
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return;
    RaiseWindowsError(error, HostOperation::kLock, name_);
  }

  // A second handle to the same file that shares reading and deleting but
  // no writing: while it is open, another program's open for writing fails
  // with a sharing violation, and a rename over the file still works. It
  // cannot be had while a writer has the file open, and then none is kept.
  void KeepWritersOut(bool kept_out) override {
    if (!kept_out) {
      if (guard_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(guard_, INVALID_HANDLE_VALUE));
      return;
    }
    if (guard_ != INVALID_HANDLE_VALUE || handle_ == INVALID_HANDLE_VALUE) return;
    guard_ = ReOpenFile(handle_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
  }

 private:
  HANDLE handle_;
  HANDLE guard_ = INVALID_HANDLE_VALUE;
  std::string name_;
};

class HeldTidyLock : public HeldInterrupts {
 private:
  TidyLock held_;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

const PathSyntax& WindowsFiles::path_syntax() const { return kWindowsPathSyntax; }

std::unique_ptr<InputFile> WindowsFiles::OpenForReading(const std::string& name) {
  // Without backup semantics a directory does not open: access denied.
  // A source held open from its read to its rewrite may still be renamed
  // over, as the rewrite does.
  HANDLE handle = CreateFileW(WideFromOem(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) RaiseLastError(HostOperation::kOpen, name);
  return std::make_unique<WindowsInputFile>(handle, name);
}

std::unique_ptr<Folder> WindowsFiles::OpenStart(std::string_view path, std::string_view& rest) {
  std::size_t start = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // A share, "\\server\share\": its root is where the path begins.
    start = 2;
    for (int part = 0; part < 2 && start < path.size(); ++part) {
      while (start < path.size() && !IsSeparator(path[start])) ++start;
      if (start < path.size()) ++start;
    }
  } else if (!path.empty() && IsSeparator(path[0])) {
    start = 1;
  } else if (LastComponentStart(kWindowsPathSyntax, path.substr(0, 2)) == 2) {
    start = path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
  }
  rest = path.substr(start);
  return std::make_unique<WindowsFolder>(std::string(path.substr(0, start)));
}

std::unique_ptr<HeldInterrupts> WindowsFiles::HoldInterrupts() {
  return std::make_unique<HeldTidyLock>();
}

}  // namespace syllabra::windows_host
