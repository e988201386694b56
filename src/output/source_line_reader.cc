#include "output/source_line_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

constexpr char kCtrlZ = 26;

// The bytes that end a line, as a table: one look-up a byte is what makes
// reading a source cheap.
constexpr std::array<bool, 256> kLineStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : {'\r', '\n', kCtrlZ}) stops.at(static_cast<unsigned char>(c)) = true;
  return stops;
}();

const char* FindLineStop(const char* begin, const char* end) {
  // Eight bytes at a time while none of them is below 27, as every stop is:
  // (word - 27 in each byte) & ~word has a byte's top bit set only where
  // some byte of the word is below 27.
  constexpr std::uint64_t kEachByte = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = kEachByte * 0x80;
  constexpr std::uint64_t kBelowStops = kEachByte * (kCtrlZ + 1);
  while (end - begin >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, begin, sizeof word);
    if (((word - kBelowStops) & ~word & kTopBits) != 0) break;
    begin += 8;
  }
  while (begin != end && !kLineStops[static_cast<unsigned char>(*begin)]) ++begin;
  return begin;
}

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
  if (next == kCtrlZ) stopped_ = true;
  return next == -1 || stopped_;
}

LineEnd SourceLineReader::ReadLine(std::string& line, std::size_t max_length) {
  return Read(line, max_length, nullptr);
}

LineEnd SourceLineReader::ReadLineCut(std::string& line, std::size_t keep, bool& cut) {
  cut = false;
  return Read(line, keep, &cut);
}

LineEnd SourceLineReader::Read(std::string& line, std::size_t limit, bool* cut) {
  line.clear();
  if (stopped_) return LineEnd::kCtrlZ;
  for (;;) {
    if (Peek() == -1) return LineEnd::kEndOfFile;
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + filled_;
    const char* stop = FindLineStop(begin, end);
    const auto length = static_cast<std::size_t>(stop - begin);
    const std::size_t room = limit - line.size();
    if (length > room && cut == nullptr) RaiseError(kOutOfTextStore);
    if (length > room) *cut = true;
    line.append(begin, std::min(length, room));
    position_ += length;
    if (stop == end) continue;

    ++position_;
    switch (*stop) {
      case '\n':
        return LineEnd::kLf;
      case kCtrlZ:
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
