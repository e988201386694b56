/*
 * Keeps a text of code points together with the sorted offsets where its lines start, and turns
 * line-and-character positions into offsets and back. Every lookup rests on those starts, so each
 * edit must leave text and starts in step: a replacement finds them all anew, a change only those
 * near it. Edits also widen one pending span of changed lines, which TakeChangedLines hands out
 * and resets.
 */
#include "lsp/text_document.h"

#include <algorithm>
#include <utility>

namespace syllabra::lsp {
namespace {

bool IsLineEnd(char32_t c) { return c == U'\n' || c == U'\r'; }

}  // namespace

// U+20AC takes 1 unit in UTF-16 but 3 in UTF-8; above U+FFFF, UTF-16 needs a surrogate pair, so 2.
std::size_t UnitsOf(char32_t code_point, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf16) return code_point > 0xFFFF ? 2 : 1;
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  return code_point < 0x10000 ? 3 : 4;
}

TextDocument::TextDocument(std::u32string text) : text_(std::move(text)) { FindLines(); }

void TextDocument::Replace(std::u32string text) {
  NoteChanged(0, 0);
  text_ = std::move(text);
  FindLines();
}

void TextDocument::Change(Position start, Position end, std::u32string_view text,
                          PositionEncoding encoding) {
  // Both offsets must be taken while the text and its starts are still the old ones.
  std::size_t from = Offset(start, encoding);
  std::size_t to = Offset(end, encoding);
  if (to < from) std::swap(from, to);
  // Only the lines round the change are found again: from the start of the
  // line before it, where a CR may meet a new LF, to the first character
  // after it, which may be the LF of a new CR. The starts after that
  // character stand, moved by the change's length.
  const std::size_t first_line = from == 0 ? 0 : LineOf(from - 1);
  const auto moved = std::upper_bound(line_starts_.begin(), line_starts_.end(), to + 1);
  const auto moved_from = static_cast<std::ptrdiff_t>(moved - line_starts_.begin());
  // This must come before the starts are edited, since NoteChanged sets its count against the old
  // lines.
  NoteChanged(first_line, line_starts_.size() - static_cast<std::size_t>(moved_from));
  for (auto start = moved; start != line_starts_.end(); ++start)
    *start = *start - to + from + text.size();
  text_.replace(from, to - from, text);
  const std::size_t after = from + text.size();
  std::vector<std::size_t> found;
  for (std::size_t i = line_starts_[first_line]; i <= after && i < text_.size(); ++i) {
    if (text_[i] == U'\r' && i + 1 < text_.size() && text_[i + 1] == U'\n') ++i;
    // Skipping the LF can carry `i` past `after`. That line's start was beyond `to + 1`, so it is
    // already among the moved ones and would stand twice if added here.
    if (IsLineEnd(text_[i]) && i <= after) found.push_back(i + 1);
  }
  const auto first_dropped = line_starts_.begin() + static_cast<std::ptrdiff_t>(first_line) + 1;
  const auto kept = line_starts_.erase(first_dropped, line_starts_.begin() + moved_from);
  line_starts_.insert(kept, found.begin(), found.end());
}

void TextDocument::NoteChanged(std::size_t first, std::size_t kept_after) {
  if (!changed_) {
    changed_ = true;
    changed_first_ = first;
    unchanged_after_ = kept_after;
    return;
  }
  // Counting the kept lines from the end lets spans merge though the line count shifts between
  // changes: (2, 5) and then (6, 1) give (2, 1). If 10 lines became 12, the span is first 2,
  // removed 7, added 9.
  changed_first_ = std::min(changed_first_, first);
  unchanged_after_ = std::min(unchanged_after_, kept_after);
}

LineSpan TextDocument::TakeChangedLines() {
  const std::size_t lines_now = line_count();
  // With no change noted, the span is empty and stands just past the last line.
  LineSpan span{lines_now, 0, 0};
  if (changed_) {
    span = {changed_first_, lines_then_ - changed_first_ - unchanged_after_,
            lines_now - changed_first_ - unchanged_after_};
  }
  changed_ = false;
  lines_then_ = lines_now;
  return span;
}

std::size_t TextDocument::LineOf(std::size_t offset) const {
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<std::size_t>(after - line_starts_.begin()) - 1;
}

std::size_t TextDocument::Offset(Position position, PositionEncoding encoding) const {
  if (position.line >= line_starts_.size()) return text_.size();
  const std::size_t start = line_starts_[position.line];
  // Line leaves out the line end, so in "ab" CR LF character 9 stops at offset 2, before the CR.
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
  for (std::size_t i = line_starts_[line]; i < offset; ++i) units += UnitsOf(text_[i], encoding);
  return {line, units};
}

std::u32string_view TextDocument::Line(std::size_t line) const {
  // A line past the last throws here. The view returned points into `text_` and does not outlive
  // an edit.
  const std::size_t start = line_starts_.at(line);
  std::size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text_.size();
  while (end > start && IsLineEnd(text_[end - 1])) --end;
  return std::u32string_view(text_).substr(start, end - start);
}

void TextDocument::FindLines() {
  // Even an empty text has one line, and a text that ends in a line end has an empty last one.
  line_starts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == U'\r' && i + 1 < text_.size() && text_[i + 1] == U'\n') ++i;
    if (IsLineEnd(text_[i])) line_starts_.push_back(i + 1);
  }
}

}  // namespace syllabra::lsp
