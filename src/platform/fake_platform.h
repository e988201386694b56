#ifndef COMPILE_PLATFORM_FAKE_PLATFORM_H_
#define COMPILE_PLATFORM_FAKE_PLATFORM_H_

#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/keyboard_line.h"
#include "platform/platform.h"

namespace syllabra {

// The platform operations a test can make fail.
enum class Operation {
  kOpen,          // opening a file for reading
  kRead,          // reading from an open file
  kClose,         // closing a file open for reading
  kCreate,        // starting a new file's content
  kWrite,         // writing to a new file
  kCommit,        // closing a new file and putting it in place
  kConsoleWrite,  // writing to standard output
  kKeyboardRead,  // reading the keyboard
  kLookAt,        // telling whether a file exists, or two names are one file
};

// An in-memory host for tests: files as data, keyboard input queued up
// front, console bytes captured, and faults injected as data before the run.
// Failure codes are the DOS-style codes of errors/platform_codes.h.
class FakePlatform : public Platform, private Console, private Files {
 public:
  explicit FakePlatform(std::string command_tail = {});
  ~FakePlatform() override;
  // Its keyboard and files point back at it.
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // --- Setting up.
  void SetCommandTail(std::string tail) { command_tail_ = std::move(tail); }
  // The arguments one each; without this they are the tail's blank-separated words.
  void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // Adds a file (and the directories on its path).
  void AddFile(const std::string& name, std::string content);
  void AddDirectory(const std::string& name);
  void SetReadOnly(const std::string& name);
  // Bytes as typed at the keyboard, line ends included.
  void QueueKeyboardInput(const std::string& bytes) { keyboard_bytes_ += bytes; }
  void QueueKeyboardLine(const std::string& line) { keyboard_bytes_ += line + "\n"; }
  void SetKeyboardIsTerminal(bool is_terminal) { keyboard_is_terminal_ = is_terminal; }
  // With true, "/" begins a path when a further "/" follows, as on POSIX.
  void SetSlashIsSeparator(bool slash_is_separator) { slash_is_separator_ = slash_is_separator; }
  // The next operation of this kind fails with `code`.
  void FailNext(Operation operation, int code);
  // The operation with this zero-based number, of any kind, fails with `code`.
  void FailAt(std::size_t operation_number, int code);
  // Writes to new files store no more than this many bytes in all.
  void SetFreeSpace(std::size_t bytes) { free_space_ = bytes; }
  // Called just before each operation, with its number and kind; a test
  // stops a run at a chosen point through it.
  void SetOperationHook(std::function<void(std::size_t, Operation)> hook) {
    hook_ = std::move(hook);
  }

  // --- Looking at the outcome.
  const std::string& console_bytes() const { return console_bytes_; }
  const std::string& diagnostic_bytes() const { return diagnostic_bytes_; }
  std::optional<std::string> file(const std::string& name) const;
  std::vector<std::string> file_names() const;
  const std::vector<std::string>& files_created() const { return files_created_; }
  std::size_t operation_count() const { return operation_count_; }
  std::size_t operation_count(Operation operation) const;
  bool cursor_hidden() const { return cursor_hidden_; }
  std::size_t cursor_moves() const { return cursor_moves_; }

  // --- Platform.
  std::string CommandTail() override { return command_tail_; }
  std::vector<std::string> Arguments() override;
  bool IsRootedPath(std::string_view argument) const override;
  Console& console() override { return *this; }
  Files& files() override { return *this; }

 private:
  class FakeInputFile;
  class FakeOutputFile;
  class QueuedKeyboard;

  // Counts an operation and gives the failure code injected for it, if any.
  std::optional<int> Count(Operation operation);
  // Counts an operation and raises the failure injected for it, if any.
  void Perform(Operation operation);
  std::optional<std::string> FindFile(const std::string& name) const;
  bool IsDirectory(const std::string& name) const;
  // The DOS-style code for a name whose file is missing: 2 or 3.
  int MissingCode(const std::string& name) const;

  // --- Console.
  void Write(std::string_view bytes) override;
  void Flush() override {}
  std::string ReadKeyboardLine() override;
  void CursorToLineStart() override;
  void RestoreCursor() override { cursor_hidden_ = false; }
  void WriteDiagnostic(std::string_view bytes) override { diagnostic_bytes_ += bytes; }

  // --- Files.
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) override;
  bool SameFile(const std::string& first, const std::string& second) override;
  std::optional<std::string> ExistingFileName(const std::string& name) override;

  std::string command_tail_;
  std::optional<std::vector<std::string>> arguments_;
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> read_only_;
  std::string keyboard_bytes_;
  std::size_t keyboard_position_ = 0;
  std::unique_ptr<QueuedKeyboard> keyboard_source_;
  std::unique_ptr<KeyboardLineReader> keyboard_;
  bool keyboard_is_terminal_ = false;
  bool slash_is_separator_ = true;
  std::map<Operation, int> fail_next_;
  std::optional<std::pair<std::size_t, int>> fail_at_;
  std::size_t free_space_ = std::numeric_limits<std::size_t>::max();
  std::function<void(std::size_t, Operation)> hook_;
  std::optional<int> console_failure_;  // once output fails, it keeps failing
  std::string console_bytes_;
  std::string diagnostic_bytes_;
  std::vector<std::string> files_created_;
  std::size_t operation_count_ = 0;
  std::map<Operation, std::size_t> operation_counts_;
  std::size_t temporaries_made_ = 0;
  bool cursor_hidden_ = false;
  std::size_t cursor_moves_ = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_FAKE_PLATFORM_H_
