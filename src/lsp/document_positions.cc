/*
 * Converts between the client's positions, counted in the agreed encoding, and the offsets and
 * byte columns of an open document. `BytesOf` makes one byte of each code point, so a column in
 * `lines` is also a column in the text's line. This holds only while `lines` is as last refreshed
 * from the text.
 */
#include "lsp/document_positions.h"

#include <algorithm>
#include <string_view>

namespace syllabra::lsp {

Range ClientPositions::Between(std::size_t from, std::size_t to) const {
  return {document_.text.PositionOf(from, encoding_), document_.text.PositionOf(to, encoding_)};
}

std::vector<Range> ClientPositions::CharacterRanges(const std::vector<std::size_t>& offsets) const {
  const TextDocument& text = document_.text;
  std::vector<Range> ranges;
  ranges.reserve(offsets.size());
  // The three counters only go forward, which is why the offsets must ascend: an earlier offset
  // would get the units of a later character.
  std::size_t line = 0;
  std::size_t at = 0;  // of the text, where `units` stands
  std::size_t units = 0;
  for (const std::size_t offset : offsets) {
    while (line + 1 < text.line_count() && text.LineStart(line + 1) <= offset) {
      at = text.LineStart(++line);
      units = 0;
    }
    for (; at < offset; ++at) units += UnitsOf(text.text()[at], encoding_);
    ranges.push_back({{line, units}, {line, units + UnitsOf(text.text()[offset], encoding_)}});
  }
  return ranges;
}

// Counted along the line itself, which the range is known to stand in.
Range ClientPositions::OnLine(std::size_t line, std::size_t from, std::size_t to) const {
  const std::u32string_view text = document_.text.Line(line);
  std::size_t units = 0;
  std::size_t column = 0;
  const auto units_to = [&](std::size_t end) {
    // `column` and `units` outlast the call, so the second end is counted on from the first.
    for (end = std::min(end, text.size()); column < end; ++column) {
      units += UnitsOf(text[column], encoding_);
    }
    return units;
  };
  const std::size_t start = units_to(from);
  // A `to` before `from` gives an empty range at `from`.
  return {{line, start}, {line, units_to(std::max(from, to))}};
}

Location ClientPositions::WholeLine(const std::string& uri, std::size_t line) const {
  return {uri, OnLine(line, 0, document_.lines[line].size())};
}

std::optional<Place> ClientPositions::PlaceOf(const std::optional<Position>& position) const {
  if (!position || position->line >= document_.lines.size()) return std::nullopt;
  const std::size_t offset = document_.text.Offset(*position, encoding_);
  return Place{position->line, offset - document_.text.LineStart(position->line)};
}

}  // namespace syllabra::lsp
