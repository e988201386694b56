/*
 * Holds an editor's text as code points and translates between its offsets and the client's line
 * and character positions. DecodeUtf8 and EncodeUtf8 convert at the border, and UnitsOf gives the
 * width of a character in the client's count. The lookups rest on line_starts_, which must match
 * text_ at the end of each edit: Replace rebuilds it whole through FindLines, while Change mends
 * the part round the edit.
 */
#include "lsp/text_document.h"

#include <algorithm>
#include <utility>

namespace syllabra::lsp {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsLineEnd(char32_t c) { return c == U'\n' || c == U'\r'; }

}  // namespace

// U+1F600, for instance, takes 2 units in UTF-16 and 4 in UTF-8.
std::size_t UnitsOf(char32_t code_point, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf16) return code_point > 0xFFFF ? 2 : 1;
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  return code_point < 0x10000 ? 3 : 4;
}

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // A length of 0 marks a byte that cannot lead a sequence: a stray continuation byte, 0xC0,
    // 0xC1, or 0xF5 and above.
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      code_point = lead & 0x07;
    }
    bool valid = length != 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next & 0xC0) == 0x80;
      // Each continuation byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code_point = (code_point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no text.
    valid = valid && !(length == 3 && code_point < 0x800) &&
            !(length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF)) &&
            !(code_point >= 0xD800 && code_point <= 0xDFFF);
    text.push_back(valid ? code_point : kReplacement);
    // After a bad sequence only its first byte is passed, so that a valid character right behind
    // it is still read. A cut-off E2 82 at the end gives two U+FFFD.
    i += valid ? length : 1;
  }
  return text;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char32_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

TextDocument::TextDocument(std::u32string text) : text_(std::move(text)) { FindLines(); }

void TextDocument::Replace(std::u32string text) {
  text_ = std::move(text);
  FindLines();
}

void TextDocument::Change(Position start, Position end, std::u32string_view text,
                          PositionEncoding encoding) {
  std::size_t from = Offset(start, encoding);
  std::size_t to = Offset(end, encoding);
  // A range given backwards is taken as the same range forwards.
  if (to < from) std::swap(from, to);
  // Only the lines round the change are found again: from the start of the
  // line before it, where a CR may meet a new LF, to the first character
  // after it, which may be the LF of a new CR. The starts after that
  // character stand, moved by the change's length.
  const std::size_t first_line = from == 0 ? 0 : LineOf(from - 1);
  const auto moved = std::upper_bound(line_starts_.begin(), line_starts_.end(), to + 1);
  const auto moved_from = static_cast<std::ptrdiff_t>(moved - line_starts_.begin());
  // These starts lie past to + 1, so subtracting `to` first cannot wrap below zero. Replacing
  // offsets 3 to 5 by four characters moves a start at 10 to 12.
  for (auto start = moved; start != line_starts_.end(); ++start)
    *start = *start - to + from + text.size();
  text_.replace(from, to - from, text);
  const std::size_t after = from + text.size();
  std::vector<std::size_t> found;
  for (std::size_t i = line_starts_[first_line]; i <= after && i < text_.size(); ++i) {
    if (text_[i] == U'\r' && i + 1 < text_.size() && text_[i + 1] == U'\n') ++i;
    // If the first character after the change is the CR of a CR LF, `i` has stepped past `after`.
    // The start behind that LF is already among the moved ones and would stand twice if added
    // here.
    if (IsLineEnd(text_[i]) && i <= after) found.push_back(i + 1);
  }
  const auto first_dropped = line_starts_.begin() + static_cast<std::ptrdiff_t>(first_line) + 1;
  const auto kept = line_starts_.erase(first_dropped, line_starts_.begin() + moved_from);
  line_starts_.insert(kept, found.begin(), found.end());
}

std::size_t TextDocument::LineOf(std::size_t offset) const {
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<std::size_t>(after - line_starts_.begin()) - 1;
}

std::size_t TextDocument::Offset(Position position, PositionEncoding encoding) const {
  if (position.line >= line_starts_.size()) return text_.size();
  const std::size_t start = line_starts_[position.line];
  const std::u32string_view line = Line(position.line);
  std::size_t units = 0;
  std::size_t offset = 0;
  while (offset < line.size()) {
    const std::size_t next = units + UnitsOf(line[offset], encoding);
    // A position inside a character stands for the character's start.
    if (next > position.character) break;
    units = next;
    ++offset;
  }
  return start + offset;
}

Position TextDocument::PositionOf(std::size_t offset, PositionEncoding encoding) const {
  offset = std::min(offset, text_.size());
  const std::size_t line = LineOf(offset);
  std::size_t units = 0;
  // An offset inside the line end counts the characters before it, so the LF of a CR LF lies one
  // past the line's visible end; Offset clamps such a position back.
  for (std::size_t i = line_starts_[line]; i < offset; ++i) units += UnitsOf(text_[i], encoding);
  return {line, units};
}

std::u32string_view TextDocument::Line(std::size_t line) const {
  // A line number out of range raises std::out_of_range here. The view returned points into text_
  // and does not outlast the next edit.
  const std::size_t start = line_starts_.at(line);
  std::size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text_.size();
  while (end > start && IsLineEnd(text_[end - 1])) --end;
  return std::u32string_view(text_).substr(start, end - start);
}

void TextDocument::FindLines() {
  line_starts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    // Stepping to the LF makes the pair count once: "a\r\nb" has starts 0 and 3.
    if (text_[i] == U'\r' && i + 1 < text_.size() && text_[i + 1] == U'\n') ++i;
    if (IsLineEnd(text_[i])) line_starts_.push_back(i + 1);
  }
}

}  // namespace syllabra::lsp
