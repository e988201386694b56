#include "lsp/message_reader.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "text/hex_digits.h"
#include "text/upper_case.h"

namespace syllabra::lsp {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kLongestHeaderLine = 1024;
constexpr std::string_view kLengthHeader = "CONTENT-LENGTH:";

// Where a Content-Length header begins in `line`, in any case of its
// letters; npos when it has none.
std::size_t FindLengthHeader(const std::string& line) {
  return UpperCased(line).find(kLengthHeader);
}

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Follows a body byte by byte far enough to tell where its one value ends:
// the strings with their escapes, and the nesting of brackets. What lies
// between is left to the parser, which sees the value once it is whole.
class ValueExtent {
 public:
  enum class Step {
    kGoOn,      // the byte belongs to the body as far as can be told
    kComplete,  // the byte ends the value
    kBroken,    // the byte cannot stand there
  };

  Step Take(char c) {
    switch (state_) {
      case State::kBefore:
        if (IsJsonBlank(c)) return Step::kGoOn;
        if (c == '{' || c == '[') return Open(c);
        if (c == '"') {
          state_ = State::kString;
          return Step::kGoOn;
        }
        // A number or a word: it ends with the body.
        state_ = State::kScalar;
        return Step::kGoOn;
      case State::kNested:
        if (c == '"') state_ = State::kString;
        if (c == '{' || c == '[') return Open(c);
        if (c == '}' || c == ']') return Close(c);
        return Step::kGoOn;
      case State::kString:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          state_ = closers_.empty() ? State::kAfter : State::kNested;
          return closers_.empty() ? Step::kComplete : Step::kGoOn;
        }
        return Step::kGoOn;
      case State::kScalar:
        return Step::kGoOn;
      case State::kAfter:
        return IsJsonBlank(c) ? Step::kGoOn : Step::kBroken;
    }
    return Step::kBroken;
  }

  // Whether the body so far may be one number or word, which only its end
  // completes.
  bool in_scalar() const { return state_ == State::kScalar; }

 private:
  enum class State { kBefore, kNested, kString, kScalar, kAfter };

  Step Open(char c) {
    closers_ += c == '{' ? '}' : ']';
    state_ = State::kNested;
    return Step::kGoOn;
  }
  Step Close(char c) {
    if (closers_.empty() || closers_.back() != c) return Step::kBroken;
    closers_.pop_back();
    if (!closers_.empty()) return Step::kGoOn;
    state_ = State::kAfter;
    return Step::kComplete;
  }

  State state_ = State::kBefore;
  std::string closers_;  // of the brackets open, innermost last
  bool escaped_ = false;
};

// The code unit of the escape "\uXXXX" at `at` in `json`, if one stands there.
std::optional<int> EscapedUnit(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return std::nullopt;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexDigitValue(json[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool ReplaceLoneSurrogates(std::string& json) {
  constexpr std::size_t kEscapeLength = 6;
  bool replaced = false;
  bool in_string = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') in_string = !in_string;
    if (!in_string || c != '\\') continue;
    const std::optional<int> unit = EscapedUnit(json, i);
    if (!unit) {
      ++i;  // the escaped character, a '"' or '\' among them
      continue;
    }
    if (IsHighSurrogate(*unit)) {
      const std::optional<int> next = EscapedUnit(json, i + kEscapeLength);
      if (next && IsLowSurrogate(*next)) {
        i += 2 * kEscapeLength - 1;
        continue;
      }
    }
    if (IsHighSurrogate(*unit) || IsLowSurrogate(*unit)) {
      json.replace(i + 2, 4, "FFFD");
      replaced = true;
    }
    i += kEscapeLength - 1;
  }
  return replaced;
}

MessageReader::MessageReader(ByteSource source, std::size_t most_body_bytes)
    : source_(std::move(source)), most_body_bytes_(most_body_bytes) {}

bool MessageReader::Refill() {
  filled_ = source_(buffer_);
  position_ = 0;
  return filled_ != 0;
}

int MessageReader::NextByte() {
  if (position_ == filled_ && !Refill()) return -1;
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

bool MessageReader::SkipToLengthHeader() {
  // The name's first letter stands nowhere else in it, so a mismatch can
  // only start a new match with that letter.
  std::size_t matched = 0;
  while (matched < kLengthHeader.size()) {
    const int c = NextByte();
    if (c < 0) return false;
    const char upper = UpperCase(static_cast<char>(c));
    if (upper == kLengthHeader[matched]) {
      ++matched;
    } else {
      matched = upper == kLengthHeader[0] ? 1 : 0;
    }
  }
  return true;
}

MessageReader::Status MessageReader::Next(Json& message) {
  // Past the bytes of a broken message, to the next message's header.
  const bool resumed = std::exchange(resyncing_, false);
  if (resumed && !SkipToLengthHeader()) return Status::kEnd;
  std::string line;
  bool too_long = false;
  bool any = resumed;
  bool malformed = false;
  bool too_large = false;
  std::size_t length = 0;
  bool has_length = false;
  for (bool first = true;; first = false) {
    if (!ReadLine(line, too_long) && !(first && resumed)) {
      return any ? Status::kMalformed : Status::kEnd;
    }
    if (first && resumed) line.insert(0, kLengthHeader);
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
      has_length = end == value.data() + value.size() && !value.empty() &&
                   (error == std::errc() || error == std::errc::result_out_of_range);
      // A number past the range of a size is past the limit too.
      too_large = has_length && (error != std::errc() || length > most_body_bytes_);
      malformed = malformed || !has_length;
    }
  }
  resyncing_ = true;
  if (malformed || !has_length) return Status::kMalformed;
  if (too_large) return Status::kTooLarge;
  const Status status = ReadBody(length, message);
  resyncing_ = status == Status::kNotJson;
  return status;
}

MessageReader::Status MessageReader::ReadBody(std::size_t length, Json& message) {
  body_.clear();
  ValueExtent extent;
  bool parsed = false;
  for (std::size_t got = 0; got < length;) {
    if (position_ == filled_ && !Refill()) return Status::kEnd;
    const std::size_t take = std::min(length - got, filled_ - position_);
    const char* const bytes = buffer_.data() + position_;
    for (std::size_t i = 0; i < take; ++i) {
      switch (extent.Take(bytes[i])) {
        case ValueExtent::Step::kGoOn:
          break;
        case ValueExtent::Step::kComplete:
          // Parsed at once, so that a fault inside is told before more
          // of a length that may lie is waited for.
          body_.append(bytes, i + 1);
          if (!Parse(message)) {
            position_ += i + 1;
            return Status::kNotJson;
          }
          parsed = true;
          break;
        case ValueExtent::Step::kBroken:
          // The byte stays unread: it may begin the next message's header.
          position_ += i;
          return Status::kNotJson;
      }
    }
    if (!parsed) body_.append(bytes, take);
    position_ += take;
    got += take;
  }
  if (parsed || (extent.in_scalar() && Parse(message))) return Status::kMessage;
  return Status::kNotJson;
}

bool MessageReader::Parse(Json& message) {
  message = Json::parse(body_, nullptr, false);
  if (!message.is_discarded()) return true;
  if (!ReplaceLoneSurrogates(body_)) return false;
  message = Json::parse(body_, nullptr, false);
  return !message.is_discarded();
}

}  // namespace syllabra::lsp
