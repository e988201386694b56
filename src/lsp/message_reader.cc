/*
 * Cuts a byte stream into length-prefixed messages, refilling one fixed buffer from the source
 * whenever it runs out. Next gathers header lines through ReadLine and NextByte, then copies the
 * body straight from that same buffer, so both share the read position. After broken headers it
 * leaves a flag set, and the following call hunts for a length header before parsing again.
 */
#include "lsp/message_reader.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "base/upper_case.h"

namespace syllabra::lsp {
namespace {

constexpr std::size_t kLongestHeaderLine = 1024;
constexpr std::string_view kLengthHeader = "CONTENT-LENGTH:";

// Where a Content-Length header begins in `line`, in any case of its
// letters; npos when it has none.
std::size_t FindLengthHeader(const std::string& line) {
  return UpperCased(line).find(kLengthHeader);
}

}  // namespace

MessageReader::MessageReader(ByteSource source, std::size_t most_body_bytes)
    : source_(std::move(source)), most_body_bytes_(most_body_bytes) {}

int MessageReader::NextByte() {
  if (position_ == filled_) {
    filled_ = source_(buffer_);
    position_ = 0;
    if (filled_ == 0) return -1;
  }
  // The cast keeps a 0xFF byte at 255, distinct from the -1 that marks the end.
  return static_cast<unsigned char>(buffer_[position_++]);
}

bool MessageReader::ReadLine(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  for (;;) {
    const int c = NextByte();
    // A last line without a line end is still delivered; the call after it reports the end.
    if (c < 0) return !line.empty();
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (line.size() < kLongestHeaderLine) {
      line += static_cast<char>(c);
    } else {
      too_long = true;
    }
  }
}

MessageReader::Status MessageReader::Next(std::string& body) {
  std::string line;
  bool too_long = false;
  bool any = false;
  bool malformed = false;
  std::size_t length = 0;
  bool has_length = false;
  for (;;) {
    if (!ReadLine(line, too_long)) return any && !resyncing_ ? Status::kMalformed : Status::kEnd;
    if (resyncing_) {
      // Past the bytes of a broken message, to the next message's header.
      const std::size_t header = FindLengthHeader(line);
      if (header == std::string::npos) continue;
      // A body has no line end of its own, so the header may follow it directly:
      // "{}Content-Length: 5" loses its first two characters.
      line.erase(0, header);
      resyncing_ = false;
    }
    if (line.empty()) {
      if (!any) continue;  // blank lines between messages
      break;
    }
    any = true;
    const std::size_t colon = line.find(':');
    if (too_long || colon == std::string::npos) {
      malformed = true;
    } else if (FindLengthHeader(line) == 0) {
      std::string_view value = std::string_view(line).substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // The whole value must be digits that fit: "12x" stops early, "-1" and an overflowing number
      // give an error.
      has_length = error == std::errc() && end == value.data() + value.size() && !value.empty();
      malformed = malformed || !has_length;
    }
  }
  if (malformed || !has_length) {
    resyncing_ = true;
    return Status::kMalformed;
  }
  // An oversized body is still consumed, so the next call starts at a header and needs no
  // resynchronizing.
  const bool too_large = length > most_body_bytes_;
  body.clear();
  if (!too_large) body.reserve(length);
  for (std::size_t got = 0; got < length;) {
    if (position_ == filled_) {
      filled_ = source_(buffer_);
      position_ = 0;
      // A stream that ends inside a body gives kEnd, and `body` may then hold a partial message.
      if (filled_ == 0) return Status::kEnd;
    }
    const std::size_t take = std::min(length - got, filled_ - position_);
    if (!too_large) body.append(buffer_.data() + position_, take);
    position_ += take;
    got += take;
  }
  return too_large ? Status::kTooLarge : Status::kMessage;
}

}  // namespace syllabra::lsp
