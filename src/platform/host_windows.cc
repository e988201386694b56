#include "platform/host.h"

// Only the parts of the Win32 API that the host uses.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/fatal_error.h"
#include "platform/command_line_tail.h"
#include "platform/console_core.h"
#include "platform/keyboard_line.h"
#include "platform/windows_error.h"

namespace syllabra {
namespace {

// ---------------------------------------------------------------------------
// Failure codes. windows_error.cc turns a code into its error number; here
// the system's own words for it are added.

// FormatMessage's text for `code`, without its final period and line end.
std::string WindowsWords(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string words =
      length == 0 ? "Windows error " + std::to_string(code) : std::string(buffer, length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ' ||
                            words.back() == '.')) {
    words.pop_back();
  }
  return words;
}

[[noreturn]] void RaiseWindowsError(DWORD code, std::string_view operation,
                                    const std::string& path) {
  // The host out of memory is the program out of memory.
  if (code == ERROR_NOT_ENOUGH_MEMORY || code == ERROR_OUTOFMEMORY) throw std::bad_alloc();
  throw WindowsError(code, operation, path, WindowsWords(code));
}

[[noreturn]] void RaiseLastError(std::string_view operation, const std::string& path) {
  RaiseWindowsError(GetLastError(), operation, path);
}

// ---------------------------------------------------------------------------
// Text. The command tail and file names are bytes of the OEM code page, the
// one the console shows them in; the system takes names as UTF-16.

std::wstring WideFromOem(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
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

// The most bytes handed to one ReadFile or WriteFile.
DWORD ChunkSize(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
}

// ---------------------------------------------------------------------------
// What an interrupted process must still undo: a hidden cursor and a
// temporary object file. The console control handler runs on a thread of its
// own, so this state changes only under the lock. The handler takes the lock
// for good: the process ends with the event, and the main thread, should it
// come to the lock meanwhile, waits there for the end.

struct TidyState {
  SRWLOCK lock = SRWLOCK_INIT;
  HANDLE console = INVALID_HANDLE_VALUE;  // the screen buffer whose cursor is hidden
  CONSOLE_CURSOR_INFO shown_cursor{};     // the cursor as it was before
  bool cursor_hidden = false;
  std::wstring temporary;        // the temporary object file; empty when none
  HANDLE interrupted = nullptr;  // set once the handler has tidied up
};

// The control handler's thread can reach no object of the run, so this is
// the one mutable global of the host.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
TidyState g_tidy;

class TidyLock {
 public:
  TidyLock() { AcquireSRWLockExclusive(&g_tidy.lock); }
  ~TidyLock() { ReleaseSRWLockExclusive(&g_tidy.lock); }
  TidyLock(const TidyLock&) = delete;
  TidyLock& operator=(const TidyLock&) = delete;
};

BOOL WINAPI TidyUpAndDie(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  AcquireSRWLockExclusive(&g_tidy.lock);  // never released, see above
  if (!g_tidy.temporary.empty()) DeleteFileW(g_tidy.temporary.c_str());
  if (g_tidy.cursor_hidden) SetConsoleCursorInfo(g_tidy.console, &g_tidy.shown_cursor);
  SetEvent(g_tidy.interrupted);
  // As the system's own handling would, and with the same status.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void InstallControlHandler() {
  g_tidy.interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(TidyUpAndDie, TRUE);
}

// Ctrl-C during a console read ends the read at once, while the control
// handler is still starting on its thread: waits for it to end the process
// rather than taking the interrupted read for the end of input.
void AwaitInterrupt() {
  if (WaitForSingleObject(g_tidy.interrupted, 500) != WAIT_OBJECT_0) return;
  TidyLock held;  // the handler keeps it until the process is gone
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Writes all of `bytes`; gives 0 or the Windows error of the failure. A
// write that stores nothing is a failure: the device has no room left.
DWORD WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), ChunkSize(bytes.size()), &written, nullptr)) {
      return GetLastError();
    }
    if (written == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(written);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Console.

class StandardInput : public KeyboardBytes {
 public:
  std::size_t ReadSome(std::span<char> buffer) override {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL read = ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(),
                               ChunkSize(buffer.size()), &got, nullptr);
    if (read) return got;
    const DWORD error = GetLastError();
    // Ctrl-C aborts the read; the control handler ends the run.
    if (error == ERROR_OPERATION_ABORTED) AwaitInterrupt();
    // A pipe whose writer has gone is the end of the input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    RaiseWindowsError(error, "reading the keyboard", {});
  }
};

// Standard output and the console. The console's own calls are made only
// on standard output when it is the console; a prompt goes to the console
// also when the keyboard is the console and standard output is not.
class WindowsConsoleDevice : public ConsoleDevice {
 public:
  WindowsConsoleDevice()
      : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        output_is_console_(IsConsole(output_)),
        keyboard_is_console_(IsConsole(GetStdHandle(STD_INPUT_HANDLE))) {}
  ~WindowsConsoleDevice() override {
    if (keyboard_console_ != INVALID_HANDLE_VALUE) CloseHandle(keyboard_console_);
  }
  WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
  WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

  bool OutputIsTerminal() const override { return output_is_console_; }
  bool KeyboardIsTerminal() const override { return keyboard_is_console_; }
  // Bytes above 127 are letters of the console's OEM code page.
  bool TerminalHasHighControls() const override { return false; }

  std::optional<FatalError> WriteOutput(std::string_view bytes) override {
    const DWORD error = WriteAll(output_, bytes);
    if (error == ERROR_SUCCESS) return std::nullopt;
    return WindowsError(error, "writing to standard output", {}, WindowsWords(error));
  }

  void WriteError(std::string_view bytes) override {
    WriteAll(GetStdHandle(STD_ERROR_HANDLE), bytes);
  }

  void WriteToKeyboardTerminal(std::string_view bytes) override {
    if (!keyboard_console_tried_) {
      keyboard_console_tried_ = true;
      keyboard_console_ =
          CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    }
    if (keyboard_console_ != INVALID_HANDLE_VALUE) WriteAll(keyboard_console_, bytes);
  }

  void HideCursorAtLineStart() override {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleScreenBufferInfo(output_, &screen)) return;
    {
      TidyLock held;
      CONSOLE_CURSOR_INFO cursor{};
      if (!g_tidy.cursor_hidden && GetConsoleCursorInfo(output_, &cursor)) {
        g_tidy.console = output_;
        g_tidy.shown_cursor = cursor;
        g_tidy.cursor_hidden = true;
        cursor.bVisible = FALSE;
        SetConsoleCursorInfo(output_, &cursor);
      }
    }
    SetConsoleCursorPosition(output_, COORD{0, screen.dwCursorPosition.Y});
  }

  void ShowCursor() override {
    TidyLock held;
    if (!g_tidy.cursor_hidden) return;
    SetConsoleCursorInfo(g_tidy.console, &g_tidy.shown_cursor);
    g_tidy.cursor_hidden = false;
  }

  DiagnosticStyle StyleOfDiagnostics() const override {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    const bool console = GetConsoleMode(error, &mode) != 0;
    // NO_COLOR with any value but the empty one turns colour off; a console
    // shows the colours once it takes escape sequences.
    char no_colour[2] = {};
    const bool colour = console &&
                        GetEnvironmentVariableA("NO_COLOR", no_colour, sizeof no_colour) == 0 &&
                        SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    // The console's code page shows 128 to 159 as letters.
    return {.colour = colour, .escape_controls = console, .high_controls = false};
  }

 private:
  HANDLE output_;
  const bool output_is_console_;
  const bool keyboard_is_console_;
  bool keyboard_console_tried_ = false;
  HANDLE keyboard_console_ = INVALID_HANDLE_VALUE;
};

// ---------------------------------------------------------------------------
// Files. Windows itself finds names regardless of the case of their letters.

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

class WindowsFiles : public Files {
 public:
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    // Without backup semantics a directory does not open: access denied.
    HANDLE handle =
        CreateFileW(WideFromOem(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseLastError("opening", name);
    return std::make_unique<WindowsInputFile>(handle, name);
  }

  // An existing file keeps what makes it that file: a device is written as
  // it stands and a file with a second link is overwritten in place; any
  // other is replaced by a new file moved over it.
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) override {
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

  bool SameFile(const std::string& first, const std::string& second) override {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    return Identify(first, a) && Identify(second, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }

  std::optional<std::string> ExistingFileName(const std::string& name) override {
    const std::wstring wide = WideFromOem(name);
    if (IsDevice(wide)) return name;
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (IsMissing(error)) return std::nullopt;
      RaiseWindowsError(error, "looking at", name);
    }
    return OemFromWide(FinalPath(wide));
  }

 private:
  static constexpr unsigned kMostAttempts = 100;

  // Whether `name` stands for a file; its information in `info`. Raises when
  // that cannot be told.
  static bool Identify(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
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

  // A device, or a disk file with more than one link, opened to be written
  // as it stands; null for anything else.
  static std::unique_ptr<OutputFile> OpenInPlace(const std::string& name) {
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
};

// ---------------------------------------------------------------------------
// The process.

class WindowsPlatform : public Platform {
 public:
  // The system hands over one command line; the tail is the rest of it after
  // the program name, in the console's code page.
  WindowsPlatform()
      : tail_(OemFromWide(TailAfterProgramName(GetCommandLineW()))),
        console_(console_device_, standard_input_, !console_device_.OutputIsTerminal()) {
    InstallControlHandler();
  }
  // This body runs before the members are destroyed, so the handler is removed while console_ and
  // its device still exist.
  ~WindowsPlatform() override { SetConsoleCtrlHandler(TidyUpAndDie, FALSE); }
  // A copy's destructor would remove the handler while the first object was still in use.
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

  std::string CommandTail() override { return tail_; }
  std::vector<std::string> Arguments() override {
    std::vector<std::string> arguments;
    // The wide text is split first and each piece converted afterwards, so the converted bytes
    // have no say in where an argument ends.
    for (const std::wstring& argument :
         SplitWindowsArguments(TailAfterProgramName(GetCommandLineW()))) {
      arguments.push_back(OemFromWide(argument));
    }
    return arguments;
  }

  const PathSyntax& path_syntax() const override { return kWindowsPathSyntax; }

  Console& console() override { return console_; }
  Files& files() override { return files_; }

 private:
  std::string tail_;
  WindowsConsoleDevice console_device_;
  StandardInput standard_input_;
  ConsoleCore console_;
  WindowsFiles files_;
};

}  // namespace

// The parameters go unused, since the constructor asks the system for the command line itself.
std::unique_ptr<Platform> MakeHostPlatform(int, char**) {
  return std::make_unique<WindowsPlatform>();
}

}  // namespace syllabra
