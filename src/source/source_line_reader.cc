#include "source/source_line_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "compiler/rule_grammar.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

// The bytes that end a line, as a table: one look-up a byte is what makes
// reading a source cheap.
constexpr std::array<bool, 256> kLineStops = [] {
  std::array<bool, 256> stops{};
  for (std::size_t c = 0; c < stops.size(); ++c) stops.at(c) = EndsALine(static_cast<char>(c));
  return stops;
}();

// The highest byte that ends a line, for the search eight bytes at a time.
constexpr int kHighestStop = [] {
  int highest = 0;
  for (int c = 0; c < 256; ++c) {
    if (kLineStops.at(static_cast<std::size_t>(c))) highest = c;
  }
  return highest;
}();
static_assert(kHighestStop < 128, "the word search takes each stop for a byte below 128");

const char* FindLineStop(const char* begin, const char* end) {
  // Eight bytes at a time while none of them is at or below the highest
  // stop, as every stop is: (word - (highest + 1) in each byte) & ~word has
  // a byte's top bit set only where some byte of the word is that low.
  constexpr std::uint64_t kEachByte = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = kEachByte * 0x80;
  constexpr std::uint64_t kBelowStops = kEachByte * (kHighestStop + 1);
  while (end - begin >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, begin, sizeof word);
    if (((word - kBelowStops) & ~word & kTopBits) != 0) break;
    begin += 8;
  }
  while (begin != end && !kLineStops[static_cast<unsigned char>(*begin)]) ++begin;
  return begin;
}

// A line may not grow beyond the store.
class RaiseOnOverflow final : public LineOverflow {
 public:
  std::size_t Overflowed(std::size_t /*kept*/) override { RaiseError(kOutOfTextStore); }
};

}  // namespace

std::string_view LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::kCrLf:
      return "\r\n";
    case LineEnd::kCr:
      return "\r";
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCtrlZ:
    case LineEnd::kEndOfFile:
      return {};
  }
  return {};
}

int SourceLineReader::Peek() {
  if (position_ == filled_) {
    filled_ = file_.Read(buffer_);
    position_ = 0;
    if (filled_ == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[position_]);
}

bool SourceLineReader::AtEnd() {
  if (stopped_) return true;
  const int next = Peek();
  if (next == kEndOfFileMark) stopped_ = true;
  return next == -1 || stopped_;
}

LineEnd SourceLineReader::ReadLine(std::string& line, std::size_t max_length) {
  RaiseOnOverflow raise;
  return Read(line, max_length, raise);
}

LineEnd SourceLineReader::ReadLine(std::string& line, std::size_t keep, LineOverflow& overflow) {
  return Read(line, keep, overflow);
}

LineEnd SourceLineReader::Read(std::string& line, std::size_t limit, LineOverflow& overflow) {
  line.clear();
  bool overflowed = false;
  if (stopped_) return LineEnd::kCtrlZ;
  for (;;) {
    if (Peek() == -1) return LineEnd::kEndOfFile;
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + filled_;
    const char* stop = FindLineStop(begin, end);
    const auto length = static_cast<std::size_t>(stop - begin);
    if (length > limit - line.size() && !overflowed) {
      overflowed = true;
      limit = std::max(overflow.Overflowed(limit), limit);
    }
    const std::size_t room = limit - line.size();
    line.append(begin, std::min(length, room));
    position_ += length;
    if (stop == end) continue;

    ++position_;
    switch (*stop) {
      case '\n':
        return LineEnd::kLf;
      case kEndOfFileMark:
        stopped_ = true;
        return LineEnd::kCtrlZ;
      default:  // a CR, with or without the LF after it, maybe in the next block
        if (Peek() == '\n') {
          ++position_;
          return LineEnd::kCrLf;
        }
        return LineEnd::kCr;
    }
  }
}

}  // namespace syllabra
