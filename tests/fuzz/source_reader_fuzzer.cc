// SourceLineReader on any bytes, served by reads of several sizes: the lines
// and their line ends, joined, give back the file up to its first Ctrl-Z.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "fuzz/fuzz_check.h"
#include "platform/files.h"
#include "source/source_line_reader.h"

namespace syllabra {
namespace {

// A file whose reads return at most the next of `sizes` bytes each (the
// whole buffer when `sizes` is empty), as a pipe or a slow disk may.
class ChunkedFile : public InputFile {
 public:
  ChunkedFile(std::string_view content, std::vector<std::size_t> sizes)
      : content_(content), sizes_(std::move(sizes)) {}

  std::size_t Read(std::span<char> buffer) override {
    std::size_t count = std::min(buffer.size(), content_.size() - position_);
    if (!sizes_.empty()) count = std::min(count, sizes_[reads_++ % sizes_.size()]);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return count;
  }
  void Close() override {}
  std::optional<FileState> state() override { return std::nullopt; }
  void Lock() override {}
  void KeepWritersOut(bool /*kept_out*/) override {}

 private:
  std::string_view content_;
  std::vector<std::size_t> sizes_;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
};

struct Lines {
  std::vector<std::string> texts;
  std::string joined;         // the lines with their line ends
  bool out_of_store = false;  // error 14 ended the reading
};

Lines ReadAll(std::string_view content, std::vector<std::size_t> sizes, std::size_t max_length) {
  ChunkedFile file(content, std::move(sizes));
  SourceLineReader reader(file);
  Lines lines;
  try {
    while (!reader.AtEnd()) {
      std::string text;
      const LineEnd end = reader.ReadLine(text, max_length);
      FUZZ_CHECK(text.size() <= max_length);
      FUZZ_CHECK(text.find_first_of("\r\n") == std::string::npos);
      lines.joined += text;
      lines.joined += LineEndBytes(end);
      lines.texts.push_back(std::move(text));
      FUZZ_CHECK(lines.texts.size() <= content.size());  // every line takes a byte
    }
  } catch (const FatalError& error) {
    FUZZ_CHECK(error.number() == kOutOfTextStore);
    lines.out_of_store = true;
  }
  if (!lines.out_of_store) FUZZ_CHECK(reader.AtEnd());  // and stays at the end
  return lines;
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using syllabra::Lines;
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  const std::string_view expected = content.substr(0, content.find('\x1a'));
  constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

  // Whole reads, single bytes, and sizes taken from the content itself.
  std::vector<std::size_t> own_sizes;
  for (std::size_t i = 0; i < std::min<std::size_t>(size, 8); ++i)
    own_sizes.push_back(1 + data[i] % 7);
  const Lines whole = syllabra::ReadAll(content, {}, kUnlimited);
  FUZZ_CHECK(!whole.out_of_store);
  FUZZ_CHECK(whole.joined == expected);
  for (const auto& sizes : {std::vector<std::size_t>{1}, own_sizes}) {
    const Lines chunked = syllabra::ReadAll(content, sizes, kUnlimited);
    FUZZ_CHECK(chunked.texts == whole.texts);
    FUZZ_CHECK(chunked.joined == whole.joined);
  }

  // With a length limit, error 14 comes at the first line that is longer,
  // after every line before it was read as without the limit.
  const std::size_t limit = size == 0 ? 0 : data[size - 1] % 64;
  const auto too_long = std::find_if(whole.texts.begin(), whole.texts.end(),
                                     [limit](const std::string& t) { return t.size() > limit; });
  const Lines limited = syllabra::ReadAll(content, own_sizes, limit);
  FUZZ_CHECK(limited.out_of_store == (too_long != whole.texts.end()));
  FUZZ_CHECK(std::equal(limited.texts.begin(), limited.texts.end(), whole.texts.begin(), too_long));
  FUZZ_CHECK(limited.texts.size() == static_cast<std::size_t>(too_long - whole.texts.begin()));
  return 0;
}
