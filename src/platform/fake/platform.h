#ifndef COMPILE_PLATFORM_FAKE_PLATFORM_H_
#define COMPILE_PLATFORM_FAKE_PLATFORM_H_

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_core.h"
#include "platform/keyboard_line.h"
#include "platform/platform.h"

namespace syllabra {

// The platform operations a test can make fail.
enum class Operation {
  kOpen,          // opening a file for reading
  kRead,          // reading from an open file
  kClose,         // closing a file open for reading
  kCreate,        // making a new file, or opening an existing one to be written
  kWrite,         // writing to a file opened to be written
  kTruncate,      // cutting a file opened to be written
  kSync,          // making sure a written file is on disk
  kLock,          // taking a written file's lock
  kCommit,        // putting a new file in place under its name
  kExchange,      // exchanging a new file with what stands under its name
  kConsoleWrite,  // writing to standard output
  kKeyboardRead,  // reading the keyboard
  kLookAt,        // looking at a folder's entry, its names, a link or a subfolder
};

// An in-memory host for tests: files as data, keyboard input queued up
// front, console bytes captured, and faults injected as data before the run.
// Failure codes are the DOS-style codes of errors/platform_codes.h. Its
// console is the hosts' own over a device of data; standard output is not
// a terminal unless a test makes it one, and every Write is passed on at
// once, so that a test sees and can fail each one.
class FakePlatform : public Platform, private ConsoleDevice, private Files, private NameLookup {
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
  // Users, by number: the one running the program is kRunner.
  static constexpr int kRunner = 0;
  // Adds a file (and the directories on its path), owned by `owner`.
  void AddFile(const std::string& name, std::string content, int owner = kRunner);
  void AddDirectory(const std::string& name);
  void SetReadOnly(const std::string& name);
  // A second name of the existing file `existing`.
  void AddHardLink(const std::string& existing, const std::string& name);
  // A symbolic link whose text is `text`.
  void AddSymbolicLink(const std::string& name, std::string text, int owner = kRunner);
  // A device, which keeps whatever is written to it, owned by `owner`.
  void AddDevice(const std::string& name, int owner = kRunner);
  // The directory `name` as a shared one: sticky and writable by all,
  // owned by `owner`.
  void SetSharedFolder(const std::string& name, int owner);
  // The file `name` has what a new file cannot take (another owner, an
  // access control list that cannot be copied): it is written in place.
  void SetKeptOnlyInPlace(const std::string& name);
  // The name `name` cannot be renamed over (a mount point).
  void SetRenameRefused(const std::string& name);
  // The folder `folder` takes no new file, as one without write permission.
  void SetClosedToNewFiles(const std::string& folder);
  // A live run holds the lock of the file `name`.
  void SetLockedByAnotherRun(const std::string& name);
  // What another program does meanwhile, from a hook: an editor that
  // truncates the existing file `name` and writes `content` into it; a
  // name removed; a name moved to another.
  void ChangeContent(const std::string& name, std::string content);
  void Remove(const std::string& name);
  void Rename(const std::string& from, const std::string& to);
  // Bytes as typed at the keyboard, line ends included.
  void QueueKeyboardInput(const std::string& bytes) { keyboard_bytes_ += bytes; }
  void QueueKeyboardLine(const std::string& line) { keyboard_bytes_ += line + "\n"; }
  void SetKeyboardIsTerminal(bool is_terminal) { keyboard_is_terminal_ = is_terminal; }
  void SetOutputIsTerminal(bool is_terminal) { output_is_terminal_ = is_terminal; }
  // Paths as on POSIX (the default) or on Windows: every name is split into
  // its folders by this syntax, so that on POSIX a backslash is part of a
  // name. Set it before adding files.
  void SetPathSyntax(const PathSyntax& syntax) { path_syntax_ = syntax; }
  // With true, POSIX paths; with false, Windows paths, where "/" always
  // begins an option.
  void SetSlashIsSeparator(bool slash_is_separator) {
    path_syntax_ = slash_is_separator ? kPosixPathSyntax : kWindowsPathSyntax;
  }
  // What the environment variable `name` holds for the console.
  void SetEnvironmentVariable(const std::string& name, std::string value) {
    environment_[name] = std::move(value);
  }
  // Standard error as a terminal that shows colour; off by default.
  void SetDiagnosticsInColour(bool colour) { diagnostics_in_colour_ = colour; }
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
  // What the keyboard's terminal was given besides standard output.
  const std::string& keyboard_terminal_bytes() const { return keyboard_terminal_bytes_; }
  std::optional<std::string> file(const std::string& name) const;
  std::vector<std::string> file_names() const;
  // The names the run put a new file under, each once, however many steps
  // (a claim, then a rename over it) it took.
  const std::vector<std::string>& files_created() const { return files_created_; }
  std::size_t operation_count() const { return operation_count_; }
  std::size_t operation_count(Operation operation) const;
  bool cursor_hidden() const { return cursor_hidden_; }
  // Whether interrupts are held back now, for a hook to look at.
  bool interrupts_held() const { return interrupts_held_ > 0; }
  std::size_t cursor_moves() const { return cursor_moves_; }

  // --- Platform.
  std::string CommandTail() override { return command_tail_; }
  std::vector<std::string> Arguments() override;
  const PathSyntax& path_syntax() const override { return path_syntax_; }
  Console& console() override { return console_; }
  Files& files() override { return *this; }
  NameLookup& name_lookup() override { return *this; }

 private:
  class FakeInputFile;
  class FakeWritableFile;
  class FakeFolder;
  class FakeHeldInterrupts;
  class QueuedKeyboard;

  // What a name stands for: a file, a device or a symbolic link. Hard links
  // share one.
  struct Node {
    EntryKind kind = EntryKind::kRegular;
    std::string content;
    std::string link_text;
    std::uint64_t number = 0;
    int owner = kRunner;
    bool kept_only_in_place = false;
    bool locked = false;
    bool writers_kept_out = false;  // by a reader, as Windows' share modes do
    std::uint64_t version = 0;      // counts the changes of its content
  };
  using NodeRef = std::shared_ptr<Node>;

  NodeRef NewNode(EntryKind kind, std::string content = {});
  // The stored spelling of `name`, its separators as the path syntax has
  // them; case matters.
  std::optional<std::string> StoredName(const std::string& name) const;
  std::uint64_t LinkCount(const NodeRef& node) const;
  FileState StateOf(const NodeRef& node) const;

  // Counts an operation and gives the failure code injected for it, if any.
  std::optional<int> Count(Operation operation);
  // Counts an operation and raises the failure injected for it, if any, as
  // a failure of `operation` on the file `path`.
  void Perform(Operation operation, const std::string& path = {});
  std::optional<std::string> FindFile(const std::string& name) const;
  bool IsDirectory(const std::string& name, bool fold_case = true) const;
  // The DOS-style code for a name whose file is missing: 2 or 3.
  int MissingCode(const std::string& name) const;

  // --- Console device.
  bool OutputIsTerminal() const override { return output_is_terminal_; }
  bool KeyboardIsTerminal() const override { return keyboard_is_terminal_; }
  bool TerminalHasHighControls() const override { return true; }
  std::optional<FatalError> WriteOutput(std::string_view bytes) override;
  DiagnosticStyle StyleOfDiagnostics() const override {
    // A terminal that shows colour is a terminal.
    return {.colour = diagnostics_in_colour_, .escape_controls = diagnostics_in_colour_};
  }
  void WriteError(std::string_view bytes) override { diagnostic_bytes_ += bytes; }
  std::string EnvironmentVariable(std::string_view name) const override {
    const auto found = environment_.find(std::string(name));
    return found == environment_.end() ? std::string() : found->second;
  }
  void WriteToKeyboardTerminal(std::string_view bytes) override {
    keyboard_terminal_bytes_ += bytes;
  }
  void HideCursorAtLineStart() override;
  void ShowCursor() override { cursor_hidden_ = false; }

  // --- Name lookup, over the files and folders above, as the POSIX host
  // looks names up.
  std::vector<Match> Matches(const std::string& name) override;
  NameLookup::Kind KindOf(const std::string& stored) const;

  // --- Files.
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override;
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override;

  std::string command_tail_;
  std::optional<std::vector<std::string>> arguments_;
  std::map<std::string, NodeRef> files_;
  std::set<std::string> directories_;
  std::set<std::string> read_only_;
  std::map<std::string, int> shared_folders_;  // and their owners
  std::set<std::string> rename_refused_;
  std::set<std::string> closed_folders_;
  std::map<std::string, std::string> environment_;
  std::uint64_t nodes_made_ = 0;
  int interrupts_held_ = 0;
  std::string keyboard_bytes_;
  std::size_t keyboard_position_ = 0;
  std::unique_ptr<QueuedKeyboard> keyboard_source_;
  bool keyboard_is_terminal_ = false;
  bool output_is_terminal_ = false;
  PathSyntax path_syntax_ = kPosixPathSyntax;
  bool diagnostics_in_colour_ = false;
  std::map<Operation, int> fail_next_;
  std::optional<std::pair<std::size_t, int>> fail_at_;
  std::size_t free_space_ = std::numeric_limits<std::size_t>::max();
  std::function<void(std::size_t, Operation)> hook_;
  std::string console_bytes_;
  std::string diagnostic_bytes_;
  std::string keyboard_terminal_bytes_;
  std::vector<std::string> files_created_;
  void NoteCreated(const std::string& path) {
    if (std::find(files_created_.begin(), files_created_.end(), path) == files_created_.end()) {
      files_created_.push_back(path);
    }
  }
  std::size_t operation_count_ = 0;
  std::map<Operation, std::size_t> operation_counts_;
  std::size_t temporaries_made_ = 0;
  bool cursor_hidden_ = false;
  std::size_t cursor_moves_ = 0;
  // Last, since it writes to the members above until it is gone.
  ConsoleCore console_;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_FAKE_PLATFORM_H_
