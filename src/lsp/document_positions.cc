#include "lsp/document_positions.h"

namespace syllabra::lsp {

Range ClientPositions::Between(std::size_t from, std::size_t to) const {
  return {document_.text.PositionOf(from, encoding_), document_.text.PositionOf(to, encoding_)};
}

Range ClientPositions::OnLine(std::size_t line, std::size_t from, std::size_t to) const {
  const std::size_t start = document_.text.LineStart(line);
  return Between(start + from, start + to);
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
