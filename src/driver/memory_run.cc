#include "driver/memory_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "driver/run_program.h"
#include "driver/text_input_file.h"
#include "driver/unattended_console.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "platform/platform.h"

namespace syllabra {
namespace {

// The files of the run's folder, each told apart by its identity: the
// source is the first, the other files follow, a new file is the last.
constexpr FileIdentity kSourceFile{0, 1};
constexpr FileIdentity kNewFile{0, 0};

FileIdentity OtherFile(std::size_t index) { return {0, index + 2}; }

// A file of the rebuild's folder, kept in memory.
class StringWritableFile : public WritableFile {
 public:
  explicit StringWritableFile(FileIdentity identity) : identity_(identity) {}

  FileIdentity identity() override { return identity_; }
  std::uint64_t Size() override { return content_.size(); }
  FileState state() override { return {identity_, EntryKind::kRegular, 1, content_.size(), 0}; }
  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset) override {
    const std::size_t count = offset >= content_.size()
                                  ? 0
                                  : std::min<std::size_t>(buffer.size(), content_.size() - offset);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }
  std::size_t WriteAt(std::string_view bytes, std::uint64_t offset) override {
    if (content_.size() < offset + bytes.size()) content_.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), content_.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes.size();
  }
  void Truncate(std::uint64_t size) override { content_.resize(size); }
  void Sync() override {}
  void Lock() override {}
  void Close() override {}

  std::string& content() { return content_; }

 private:
  FileIdentity identity_;
  std::string content_;
};

// The one folder of a run in memory: the source and the other files that
// stand there, so that the object writer's guards see what they would see
// on a host, and the object written, kept in memory.
class MemoryFolder : public Folder {
 public:
  MemoryFolder(const std::string& source, const std::vector<std::string>& others,
               std::optional<std::string>& object)
      : source_(source), others_(others), object_(object) {}

  const std::string& path() const override { return path_; }
  bool ProtectsLinks() override { return false; }
  bool ProtectsFiles() override { return false; }
  Entry LookAt(std::string_view name) override {
    if (name == source_) return {EntryKind::kRegular, kSourceFile, 1};
    for (std::size_t i = 0; i < others_.size(); ++i) {
      if (name == others_[i]) return {EntryKind::kRegular, OtherFile(i), 1};
    }
    return {};
  }
  std::vector<std::string> Names() override {
    std::vector<std::string> names = others_;
    names.push_back(source_);
    return names;
  }
  std::string ReadLink(std::string_view /*name*/) override { return {}; }
  std::unique_ptr<Folder> OpenFolder(std::string_view /*name*/, std::string /*shown*/) override {
    RaiseError(kPathNotFound);
  }
  bool LinkLeadsToDevice(std::string_view /*name*/) override { return false; }
  std::unique_ptr<WritableFile> OpenExisting(std::string_view name, EntryKind kind) override {
    const Entry entry = LookAt(name);
    if (kind != EntryKind::kRegular || entry.kind != EntryKind::kRegular) {
      RaiseError(kAccessDenied);
    }
    return std::make_unique<StringWritableFile>(entry.identity);
  }
  std::unique_ptr<WritableFile> CreateTemporary(std::string_view /*name*/,
                                                const WritableFile* /*old*/) override {
    return std::make_unique<StringWritableFile>(kNewFile);
  }
  std::unique_ptr<WritableFile> CreatePrivate(std::string_view /*name*/) override {
    return std::make_unique<StringWritableFile>(kNewFile);
  }
  void Sync() override {}
  Naming LinkNew(WritableFile& file, std::string_view /*name*/) override {
    object_ = std::move(dynamic_cast<StringWritableFile&>(file).content());
    return Naming::kNamed;
  }
  std::unique_ptr<WritableFile> Claim(std::string_view /*name*/) override { return nullptr; }
  bool RenameOver(WritableFile& file, std::string_view name) override {
    return LinkNew(file, name) == Naming::kNamed;
  }
  // The run in memory has no other writer to tell of: it renames.
  std::optional<Entry> ExchangeWith(WritableFile& /*file*/, std::string_view /*name*/) override {
    return std::nullopt;
  }
  Entry ExchangeBack(WritableFile& /*file*/, std::string_view /*name*/) override {
    RaiseError(kAccessDenied);
  }
  void RemoveExchanged(WritableFile& /*file*/) override { RaiseError(kAccessDenied); }
  bool Remove(std::string_view /*name*/) override { return false; }
  bool RemoveIfAbandoned(std::string_view /*name*/, const FileIdentity& /*identity*/) override {
    return false;
  }

 private:
  const std::string& source_;
  const std::vector<std::string>& others_;
  std::optional<std::string>& object_;
  std::string path_;
};

class NoInterrupts : public HeldInterrupts {};

// A host with one folder and nobody at the keyboard.
class MemoryPlatform : public Platform, private Files {
 public:
  MemoryPlatform(std::vector<std::string> arguments, std::string source, std::string_view text,
                 std::vector<std::string> others)
      : arguments_(std::move(arguments)),
        source_(std::move(source)),
        text_(text),
        others_(std::move(others)) {}

  const std::string& console_bytes() const { return console_.bytes(); }
  std::optional<std::string>& object() { return object_; }

  std::string CommandTail() override {
    std::string tail;
    for (const std::string& word : arguments_) tail += (tail.empty() ? "" : " ") + word;
    return tail;
  }
  std::vector<std::string> Arguments() override { return arguments_; }
  // The names of a run in memory never begin with "/".
  const PathSyntax& path_syntax() const override { return kPosixPathSyntax; }
  Console& console() override { return console_; }
  Files& files() override { return *this; }
  // Its names are the run's own, each with one spelling and none a device.
  NameLookup& name_lookup() override { return names_; }

 private:
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    if (name != source_) RaiseError(kFileNotFound);
    return std::make_unique<TextInputFile>(text_, std::string(), kSourceFile);
  }
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override {
    rest = path;
    return std::make_unique<MemoryFolder>(source_, others_, object_);
  }
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override {
    return std::make_unique<NoInterrupts>();
  }

  std::vector<std::string> arguments_;
  std::string source_;
  std::string_view text_;
  std::vector<std::string> others_;
  NoNameLookup names_;
  UnattendedConsole console_;
  std::optional<std::string> object_;
};

}  // namespace

MemoryRun RunInMemory(std::vector<std::string> arguments, std::string source_name,
                      std::string_view source, std::vector<std::string> other_names,
                      std::size_t store_capacity) {
  MemoryPlatform platform(std::move(arguments), std::move(source_name), source,
                          std::move(other_names));
  MemoryRun run;
  TextStore store(store_capacity);
  run.status = RunProgram(platform, store);
  run.store_high_water = store.high_water();
  run.report = platform.console_bytes();
  run.object = std::move(platform.object());
  return run;
}

}  // namespace syllabra
