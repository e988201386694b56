#include "driver/rebuild_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/upper_case.h"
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

class StringOutputFile : public OutputFile {
 public:
  explicit StringOutputFile(std::optional<std::string>& target) : target_(target) {}

  std::size_t Write(std::string_view bytes) override {
    content_ += bytes;
    return bytes.size();
  }
  void Commit() override { target_ = std::move(content_); }

 private:
  std::optional<std::string>& target_;
  std::string content_;
};

// Whether two names name one file, as the hosts match names.
bool Same(std::string_view first, std::string_view second) {
  return UpperCased(std::string(first)) == UpperCased(std::string(second));
}

// A host with two files, the listing and beside it the listed file, and
// nobody at the keyboard. Names match as the host's do, whatever the case
// of a to z.
class RebuildPlatform : public Platform, private Files {
 public:
  RebuildPlatform(const RebuildCommand& command, std::string_view listing)
      : arguments_(command.Arguments()),
        source_(command.source),
        listed_(command.listed),
        listing_(listing) {}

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
    if (!Same(name, source_)) RaiseError(kFileNotFound);
    return std::make_unique<StringInputFile>(listing_);
  }
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& /*name*/) override {
    return std::make_unique<StringOutputFile>(object_);
  }
  bool SameFile(const std::string& first, const std::string& second) override {
    return Same(first, second);
  }
  // So that the object writer's guard sees the listed file, as it would
  // beside it: a listed file named like a source is never written over.
  std::optional<std::string> ExistingFileName(const std::string& name) override {
    if (Same(name, source_)) return source_;
    if (Same(name, listed_)) return listed_;
    return std::nullopt;
  }

  std::vector<std::string> arguments_;
  std::string source_;
  std::string listed_;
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
