/*
 * Runs the program's platform calls against memory: one named source text can be read, and the
 * object written ends up as a string. OpenStart hands out a folder that borrows the platform's
 * source name, other names and object slot by reference, so each folder made works on the same
 * state. Output bytes gather in a writable file's own string, and reach the object slot when
 * LinkNew or RenameOver moves them there. Numbered identities tie the reading and writing sides
 * together: the source carries the same one whether it is opened for reading or looked up in the
 * folder.
 */
#include "platform/memory/platform.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "platform/memory/text_input_file.h"

namespace syllabra {
namespace {

// The files of the run's folder, each told apart by its identity: the
// source is the first, the other files follow, a new file is the last.
constexpr FileIdentity kSourceFile{0, 1};
// No listed file gets this number, since those start at 1, so a new file never compares equal to
// the source or to another file.
constexpr FileIdentity kNewFile{0, 0};

// Numbers 0 and 1 are taken by the new file and the source, so others_[0] becomes 2 and others_[1]
// becomes 3.
FileIdentity OtherFile(std::size_t index) { return {0, index + 2}; }

// A file of the rebuild's folder, kept in memory.
class StringWritableFile : public WritableFile {
 public:
  explicit StringWritableFile(FileIdentity identity) : identity_(identity) {}

  FileIdentity identity() override { return identity_; }
  std::uint64_t Size() override { return content_.size(); }
  FileState state() override { return {identity_, EntryKind::kRegular, 1, content_.size(), 0}; }
  std::size_t ReadAt(std::span<char> buffer, std::uint64_t offset) override {
    // Testing the offset first keeps the unsigned subtraction from wrapping. With 10 bytes held, a
    // 4-byte buffer at offset 8 gets 2 bytes, and at offset 10 it gets 0.
    const std::size_t count = offset >= content_.size()
                                  ? 0
                                  : std::min<std::size_t>(buffer.size(), content_.size() - offset);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }
  std::size_t WriteAt(std::string_view bytes, std::uint64_t offset) override {
    // The string only grows here, and a gap is filled with zero bytes: 3 bytes written at offset 6
    // of a 4-byte file make it 9 long, with bytes 4 and 5 zero.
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
  // All three arguments are kept as references, so they must outlive the folder.
  MemoryFolder(const std::string& source, const std::vector<std::string>& others,
               std::optional<std::string>& object)
      : source_(source), others_(others), object_(object) {}

  const std::string& path() const override { return path_; }
  bool ProtectsLinks() override { return false; }
  bool ProtectsFiles() override { return false; }
  Entry LookAt(std::string_view name) override {
    // Names match byte for byte, case included. The source is tested first, so it wins over an
    // equal name among the others.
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
    // The file has the identity of the entry found but starts with no content, as the folder holds
    // names and no bytes for it.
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
    // Takes the bytes out of the file and replaces any earlier object, so all writing must come
    // before this. The name is not recorded: LookAt and Names answer as before.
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
    // ExchangeWith never makes an exchange, so there is none to take back.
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

}  // namespace

MemoryPlatform::MemoryPlatform(std::vector<std::string> arguments, std::string source,
                               std::string_view text, std::vector<std::string> others)
    : arguments_(std::move(arguments)),
      source_(std::move(source)),
      text_(text),
      others_(std::move(others)) {}

std::string MemoryPlatform::CommandTail() {
  std::string tail;
  // Words are joined by one space: "a" and "b" give "a b". An empty first word leaves the tail
  // empty, so no space precedes the next one.
  for (const std::string& word : arguments_) tail += (tail.empty() ? "" : " ") + word;
  return tail;
}

std::unique_ptr<InputFile> MemoryPlatform::OpenForReading(const std::string& name) {
  // The other files can be looked up in the folder, but opening one for reading raises the same
  // error as an unknown name.
  if (name != source_) RaiseError(kFileNotFound);
  return std::make_unique<TextInputFile>(text_, std::string(), kSourceFile);
}

std::unique_ptr<Folder> MemoryPlatform::OpenStart(std::string_view path, std::string_view& rest) {
  // No folder part is split off: the whole path is left as the name to look up, separators
  // included.
  rest = path;
  return std::make_unique<MemoryFolder>(source_, others_, object_);
}

std::unique_ptr<HeldInterrupts> MemoryPlatform::HoldInterrupts() {
  return std::make_unique<NoInterrupts>();
}

}  // namespace syllabra
