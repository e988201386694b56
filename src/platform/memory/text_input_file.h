#ifndef COMPILE_PLATFORM_MEMORY_TEXT_INPUT_FILE_H_
#define COMPILE_PLATFORM_MEMORY_TEXT_INPUT_FILE_H_

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace syllabra {

// A text the program holds, read as a source file is: an editor's unsaved
// document, or a source of a run in memory. The text must outlive it.
class TextInputFile : public InputFile {
 public:
  explicit TextInputFile(std::string_view text, std::string name = {},
                         std::optional<FileIdentity> identity = std::nullopt)
      : text_(text), name_(std::move(name)), identity_(identity) {}

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::min(buffer.size(), text_.size() - position_);
    std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
  }
  void Close() override {}
  std::string name() const override { return name_; }
  std::optional<FileIdentity> identity() override { return identity_; }
  std::optional<FileState> state() override { return std::nullopt; }
  void Lock() override {}
  void KeepWritersOut(bool /*kept_out*/) override {}

 private:
  std::string_view text_;
  std::string name_;
  std::optional<FileIdentity> identity_;
  std::size_t position_ = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_MEMORY_TEXT_INPUT_FILE_H_
