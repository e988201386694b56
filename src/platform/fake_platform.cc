/*
 * Answers file, keyboard and console requests from strings and maps in memory. Opening, reading,
 * writing and lookups first pass through Count, which numbers the operation, calls the hook and
 * gives back an injected code if one is due; Perform raises that code, while WriteOutput returns
 * it. The stored data is touched only afterwards, so an injected failure changes no file, keyboard
 * position or captured output. New content gathers in a temporary entry of the same map until
 * Commit moves it to its target. The keyboard and file objects keep a reference to the platform
 * and must not outlive it.
 */
#include "platform/fake_platform.h"

#include <algorithm>
#include <utility>

#include "base/upper_case.h"
#include "errors/platform_codes.h"

namespace syllabra {
namespace {

// What the host would say it was doing.
std::string_view OperationWords(Operation operation) {
  switch (operation) {
    case Operation::kOpen:
      return "opening";
    case Operation::kRead:
      return "reading";
    case Operation::kClose:
      return "closing";
    case Operation::kCreate:
      return "creating";
    case Operation::kWrite:
      return "writing";
    case Operation::kCommit:
      return "renaming";
    case Operation::kConsoleWrite:
      return "writing to standard output";
    case Operation::kKeyboardRead:
      return "reading the keyboard";
    case Operation::kLookAt:
      return "looking at";
  }
  return {};
}

// The folder part of `name` as `syntax` splits it: up to its last
// separator, so that a backslash is an ordinary character of a POSIX name.
std::string ParentOf(const PathSyntax& syntax, const std::string& name) {
  // "a/b.txt" gives "a". A bare "b.txt" gives an empty string, which callers take as having no
  // folder to check.
  const std::size_t separator = name.find_last_of(syntax.separators);
  return separator == std::string::npos ? std::string() : name.substr(0, separator);
}

}  // namespace

// Reads the platform's own string and position, so bytes queued between two reads are still
// delivered.
class FakePlatform::QueuedKeyboard : public KeyboardBytes {
 public:
  explicit QueuedKeyboard(FakePlatform& platform) : platform_(platform) {}

  std::size_t ReadSome(std::span<char> buffer) override {
    platform_.Perform(Operation::kKeyboardRead);
    const std::string& bytes = platform_.keyboard_bytes_;
    std::size_t& position = platform_.keyboard_position_;
    // With 5 bytes queued and 3 already read, a buffer of 10 gets 2, and the next read gets 0, the
    // end of input. The position never passes the size, since it grows only by what was copied.
    const std::size_t count = std::min(buffer.size(), bytes.size() - position);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    position += count;
    return count;
  }

 private:
  FakePlatform& platform_;
};

// Holds its own content and position, so a change to the stored file after opening does not reach
// this reader.
class FakePlatform::FakeInputFile : public InputFile {
 public:
  FakeInputFile(FakePlatform& platform, std::string name, std::string content)
      : platform_(platform), name_(std::move(name)), content_(std::move(content)) {}

  std::size_t Read(std::span<char> buffer) override {
    platform_.Perform(Operation::kRead, name_);
    const std::size_t count = std::min(buffer.size(), content_.size() - position_);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
  }

  void Close() override { platform_.Perform(Operation::kClose, name_); }

  std::string name() const override { return name_; }

 private:
  FakePlatform& platform_;
  std::string name_;
  std::string content_;
  std::size_t position_ = 0;
};

// Writes land in a temporary file beside the target, which Commit renames.
class FakePlatform::FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(FakePlatform& platform, std::string temporary, std::string target)
      : platform_(platform), temporary_(std::move(temporary)), target_(std::move(target)) {}

  // Dropping the object without a successful Commit, even after one that failed, removes the
  // temporary entry and leaves the target as it was.
  ~FakeOutputFile() override {
    if (!committed_) platform_.files_.erase(temporary_);
  }
  FakeOutputFile(const FakeOutputFile&) = delete;
  FakeOutputFile& operator=(const FakeOutputFile&) = delete;

  std::size_t Write(std::string_view bytes) override {
    platform_.Perform(Operation::kWrite, target_);
    // A full disk shows as a short count, not a raised failure: with 10 bytes free, writes of 8
    // and 5 store 8 and then 2. The space is shared by all files being written.
    const std::size_t stored = std::min(bytes.size(), platform_.free_space_);
    platform_.free_space_ -= stored;
    platform_.files_[temporary_] += bytes.substr(0, stored);
    return stored;
  }

  void Commit() override {
    // Comes before any change, so a failed commit keeps the target's old content.
    platform_.Perform(Operation::kCommit, target_);
    std::string content = std::move(platform_.files_[temporary_]);
    platform_.files_.erase(temporary_);
    platform_.files_[target_] = std::move(content);
    platform_.files_created_.push_back(target_);
    committed_ = true;
  }

 private:
  FakePlatform& platform_;
  std::string temporary_;
  std::string target_;
  bool committed_ = false;
};

// The console is given the keyboard source by reference, which works because keyboard_source_ is
// declared, and therefore built, before console_.
FakePlatform::FakePlatform(std::string command_tail)
    : command_tail_(std::move(command_tail)),
      keyboard_source_(std::make_unique<QueuedKeyboard>(*this)),
      console_(*this, *keyboard_source_, false) {}

// Defined here, where QueuedKeyboard is complete, as the unique_ptr holding one needs for
// deletion.
FakePlatform::~FakePlatform() = default;

// The folders on a name's path are taken from it when they are looked for,
// by the path syntax set then.
void FakePlatform::AddFile(const std::string& name, std::string content) {
  files_[name] = std::move(content);
}

void FakePlatform::AddDirectory(const std::string& name) { directories_.insert(name); }

void FakePlatform::SetReadOnly(const std::string& name) { read_only_.insert(name); }

// One code is kept per kind; a second call before the first is used replaces it.
void FakePlatform::FailNext(Operation operation, int code) { fail_next_[operation] = code; }

void FakePlatform::FailAt(std::size_t operation_number, int code) {
  fail_at_ = {operation_number, code};
}

// Takes the exact stored spelling, unlike FindFile, which also matches in another case.
std::optional<std::string> FakePlatform::file(const std::string& name) const {
  const auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

// Names come in map order and include temporary entries not yet committed.
std::vector<std::string> FakePlatform::file_names() const {
  std::vector<std::string> names;
  for (const auto& [name, content] : files_) names.push_back(name);
  return names;
}

std::size_t FakePlatform::operation_count(Operation operation) const {
  const auto found = operation_counts_.find(operation);
  return found == operation_counts_.end() ? 0 : found->second;
}

std::vector<std::string> FakePlatform::Arguments() {
  if (arguments_) return *arguments_;
  std::vector<std::string> words;
  std::size_t position = 0;
  for (;;) {
    while (position < command_tail_.size() &&
           (command_tail_[position] == ' ' || command_tail_[position] == '\t')) {
      ++position;
    }
    // Checked after the blanks are skipped, so trailing blanks add no empty word: " a  b " gives
    // "a" and "b".
    if (position == command_tail_.size()) return words;
    const std::size_t start = position;
    while (position < command_tail_.size() && command_tail_[position] != ' ' &&
           command_tail_[position] != '\t') {
      ++position;
    }
    words.push_back(command_tail_.substr(start, position - start));
  }
}

std::optional<int> FakePlatform::Count(Operation operation) {
  const std::size_t number = operation_count_++;
  ++operation_counts_[operation];
  // Runs before the injected codes are looked up, so a hook can still make this very operation
  // fail.
  if (hook_) hook_(number, operation);
  // Wins over a code from FailNext, which then stays pending for the next operation of its kind.
  if (fail_at_ && fail_at_->first == number) return fail_at_->second;
  const auto next = fail_next_.find(operation);
  if (next == fail_next_.end()) return std::nullopt;
  const int code = next->second;
  fail_next_.erase(next);
  return code;
}

void FakePlatform::Perform(Operation operation, const std::string& path) {
  if (const auto code = Count(operation)) {
    RaisePlatformFailure(*code, OperationWords(operation), path);
  }
}

// A name matches as spelled, or else an entry that differs only in the case
// of a to z, as on the system's own file system.
std::optional<std::string> FakePlatform::FindFile(const std::string& name) const {
  // The exact spelling goes first, so that "a" and "A", both stored, each find their own entry.
  if (files_.count(name) != 0) return name;
  const std::string wanted = UpperCased(name);
  for (const auto& [stored, content] : files_) {
    if (UpperCased(stored) == wanted) return stored;
  }
  return std::nullopt;
}

bool FakePlatform::IsDirectory(const std::string& name) const {
  // An empty prefix would otherwise match a path that begins with a separator.
  if (name.empty()) return false;
  const std::string wanted = UpperCased(name);
  // `path` is `wanted` itself or lies below it.
  const auto within = [&](const std::string& path, bool itself) {
    const std::string spelled = UpperCased(path);
    if (itself && spelled == wanted) return true;
    // The character after the prefix must be a separator, so "src" is a folder of "src/a.txt" but
    // not of "srcs/a.txt". The size test keeps that index in range.
    return spelled.size() > wanted.size() && spelled.starts_with(wanted) &&
           path_syntax_.separators.find(spelled[wanted.size()]) != std::string_view::npos;
  };
  return std::any_of(directories_.begin(), directories_.end(),
                     [&](const std::string& d) { return within(d, true); }) ||
         std::any_of(files_.begin(), files_.end(),
                     [&](const auto& file) { return within(file.first, false); });
}

int FakePlatform::MissingCode(const std::string& name) const {
  const std::string parent = ParentOf(path_syntax_, name);
  // For "sub/x" the path code is given if "sub" is not a folder, and the file code if it is.
  return parent.empty() || IsDirectory(parent) ? kCodeFileNotFound : kCodePathNotFound;
}

std::optional<FatalError> FakePlatform::WriteOutput(std::string_view bytes) {
  if (const auto code = Count(Operation::kConsoleWrite)) {
    return PlatformFailure(*code, OperationWords(Operation::kConsoleWrite));
  }
  console_bytes_ += bytes;
  return std::nullopt;
}

void FakePlatform::HideCursorAtLineStart() {
  cursor_hidden_ = true;
  ++cursor_moves_;
}

std::unique_ptr<InputFile> FakePlatform::OpenForReading(const std::string& name) {
  Perform(Operation::kOpen, name);
  if (IsDirectory(name)) RaisePlatformFailure(kCodeAccessDenied, "opening", name);
  const auto found = FindFile(name);
  if (!found) RaisePlatformFailure(MissingCode(name), "opening", name);
  return std::make_unique<FakeInputFile>(*this, *found, files_.at(*found));
}

std::unique_ptr<OutputFile> FakePlatform::CreateReplacement(const std::string& name) {
  Perform(Operation::kCreate, name);
  if (IsDirectory(name)) RaisePlatformFailure(kCodeAccessDenied, "creating", name);
  const std::string parent = ParentOf(path_syntax_, name);
  if (!parent.empty() && !IsDirectory(parent)) {
    RaisePlatformFailure(kCodePathNotFound, "creating", name);
  }
  const auto existing = FindFile(name);
  if (existing && read_only_.count(*existing) != 0) {
    RaisePlatformFailure(kCodeAccessDenied, "creating", name);
  }
  // Keeps the stored spelling, so creating "out.com" over "OUT.COM" replaces that entry instead of
  // adding a second.
  const std::string target = existing.value_or(name);
  // Like the host's, the temporary name is one that no file has yet: a file
  // that happens to be called so is not written into, nor removed after.
  std::string temporary;
  // The counter advances on every try, so a taken name is passed over. The target is compared too,
  // as it may not exist yet.
  do {
    temporary =
        (parent.empty() ? "" : parent + "/") + ".compile-" + std::to_string(temporaries_made_++);
  } while (FindFile(temporary) || temporary == target);
  // Makes the empty entry at once, which claims the name and lets a Commit without any Write
  // produce an empty file.
  files_[temporary];
  return std::make_unique<FakeOutputFile>(*this, std::move(temporary), target);
}

bool FakePlatform::SameFile(const std::string& first, const std::string& second) {
  Perform(Operation::kLookAt, first);
  const auto a = FindFile(first);
  const auto b = FindFile(second);
  // Compares stored spellings, so two cases of one name are the same file; two missing names are
  // not.
  return a && b && *a == *b;
}

std::optional<std::string> FakePlatform::ExistingFileName(const std::string& name) {
  Perform(Operation::kLookAt, name);
  // A folder comes back as the caller spelled it, a file as it is stored.
  if (IsDirectory(name)) return name;
  return FindFile(name);
}

}  // namespace syllabra
