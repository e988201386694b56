#include "driver/rebuild_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "driver/run_program.h"
#include "driver/unattended_console.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "platform/platform.h"

namespace syllabra {
namespace {

class StringInputFile : public InputFile {
 public:
  explicit StringInputFile(std::string_view content) : content_(content) {}

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::min(buffer.size(), content_.size() - position_);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
  }
  void Close() override {}

 private:
  std::string_view content_;
  std::size_t position_ = 0;
};

// The object the rebuild makes, kept in memory.
class StringWritableFile : public WritableFile {
 public:
  FileIdentity identity() override { return {0, 2}; }
  std::uint64_t Size() override { return content_.size(); }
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
  std::string content_;
};

// A folder that holds nothing: the object is new, and is kept in memory.
class ObjectFolder : public Folder {
 public:
  explicit ObjectFolder(std::optional<std::string>& object) : object_(object) {}

  const std::string& path() const override { return path_; }
  bool ProtectsLinks() override { return false; }
  Entry LookAt(std::string_view /*name*/) override { return {}; }
  std::vector<std::string> Names() override { return {}; }
  std::string ReadLink(std::string_view /*name*/) override { return {}; }
  std::unique_ptr<Folder> OpenFolder(std::string_view /*name*/, std::string /*shown*/) override {
    return std::make_unique<ObjectFolder>(object_);
  }
  bool LinkLeadsToDevice(std::string_view /*name*/) override { return false; }
  std::unique_ptr<WritableFile> OpenExisting(std::string_view /*name*/,
                                             EntryKind /*kind*/) override {
    RaiseError(kAccessDenied);
  }
  std::unique_ptr<WritableFile> CreateTemporary(std::string_view /*name*/,
                                                const WritableFile* /*old*/) override {
    return std::make_unique<StringWritableFile>();
  }
  bool LinkNew(WritableFile& file, std::string_view /*name*/) override {
    object_ = std::move(dynamic_cast<StringWritableFile&>(file).content());
    return true;
  }
  bool RenameOver(WritableFile& file, std::string_view name) override {
    return LinkNew(file, name);
  }
  bool RemoveIfAbandoned(std::string_view /*name*/, const FileIdentity& /*identity*/) override {
    return false;
  }

 private:
  std::optional<std::string>& object_;
  std::string path_;
};

class NoInterrupts : public HeldInterrupts {};

// A host with one file, the listing, and nobody at the keyboard.
class RebuildPlatform : public Platform, private Files {
 public:
  RebuildPlatform(const RebuildCommand& command, std::string_view listing)
      : arguments_(command.Arguments()), source_(command.source), listing_(listing) {}

  const std::string& console_bytes() const { return console_.bytes(); }
  const std::optional<std::string>& object() const { return object_; }

  std::string CommandTail() override {
    std::string tail;
    for (const std::string& word : arguments_) tail += (tail.empty() ? "" : " ") + word;
    return tail;
  }
  std::vector<std::string> Arguments() override { return arguments_; }
  // The rebuild command's names never begin with "/".
  const PathSyntax& path_syntax() const override { return kPosixPathSyntax; }
  Console& console() override { return console_; }
  Files& files() override { return *this; }

 private:
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    if (name != source_) RaiseError(kFileNotFound);
    return std::make_unique<StringInputFile>(listing_);
  }
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override {
    rest = path;
    return std::make_unique<ObjectFolder>(object_);
  }
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override {
    return std::make_unique<NoInterrupts>();
  }

  std::vector<std::string> arguments_;
  std::string source_;
  std::string_view listing_;
  UnattendedConsole console_;
  std::optional<std::string> object_;
};

// The last report line of a run that failed: the fatal error or the rule
// with the syntax error, without the bell.
std::string LastReportLine(std::string_view console) {
  while (console.ends_with("\r\n")) console.remove_suffix(2);
  const std::size_t line_start = console.rfind("\r\n");
  std::string line(console.substr(line_start == std::string_view::npos ? 0 : line_start + 2));
  std::erase(line, '\a');
  const std::size_t text = line.find_first_not_of(" *");
  return text == std::string::npos ? line : line.substr(text);
}

}  // namespace

RebuildResult RebuildFromListing(const RebuildCommand& command, std::string_view listing,
                                 std::string_view object) {
  RebuildPlatform platform(command, listing);
  const int status = RunProgram(platform);
  RebuildResult result;
  if (status == 0 && platform.object() && *platform.object() == object) {
    result.same_bytes = true;
    return result;
  }
  const std::string& console = platform.console_bytes();
  result.out_of_store =
      console.find(" ** Fatal error " + std::to_string(kOutOfTextStore) + ":") != std::string::npos;
  if (result.out_of_store) {
    result.failure = "the listing does not fit in the text store: compiling it ends with error 14";
  } else if (status == 0) {
    result.failure = "compiling the listing gives other bytes than the file holds";
  } else {
    result.failure = "compiling the listing fails: " + LastReportLine(console);
  }
  return result;
}

}  // namespace syllabra
