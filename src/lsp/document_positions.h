#ifndef COMPILE_LSP_DOCUMENT_POSITIONS_H_
#define COMPILE_LSP_DOCUMENT_POSITIONS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/protocol_types.h"

namespace syllabra::lsp {

// A line and a byte column of a document's lines.
struct Place {
  std::size_t line = 0;
  std::size_t column = 0;
};

// The client's positions of an open document and the byte columns of its
// lines, in the encoding the two agreed.
class ClientPositions {
 public:
  ClientPositions(const OpenDocument& document, PositionEncoding encoding)
      : document_(document), encoding_(encoding) {}

  // The range of the code points from `from` to `to` of the text.
  Range Between(std::size_t from, std::size_t to) const;
  // The ranges of the characters at `offsets`, in ascending order, none a
  // line end: found in one pass over the text, however many there are.
  std::vector<Range> CharacterRanges(const std::vector<std::size_t>& offsets) const;
  // The range of bytes `from` to `to` of line `line`.
  Range OnLine(std::size_t line, std::size_t from, std::size_t to) const;
  // Line `line` without its line end, in the document `uri`.
  Location WholeLine(const std::string& uri, std::size_t line) const;
  // Where `position` stands among the lines; nothing past the last.
  std::optional<Place> PlaceOf(const std::optional<Position>& position) const;

 private:
  const OpenDocument& document_;
  PositionEncoding encoding_;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_DOCUMENT_POSITIONS_H_
