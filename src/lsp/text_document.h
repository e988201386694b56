#ifndef COMPILE_LSP_TEXT_DOCUMENT_H_
#define COMPILE_LSP_TEXT_DOCUMENT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace syllabra::lsp {

// How a client counts the characters of a line: in UTF-8 bytes or in UTF-16
// code units, as the two agreed at the start.
enum class PositionEncoding { kUtf8, kUtf16 };

// A place in a document as the client names it: a zero-based line and a
// zero-based character in the agreed encoding.
struct Position {
  std::size_t line = 0;
  std::size_t character = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

// Lines changed: lines [first, first + removed) of the text as it was are
// lines [first, first + added) of the text as it is.
struct LineSpan {
  std::size_t first = 0;
  std::size_t removed = 0;
  std::size_t added = 0;
};

// A document as the editor holds it, as code points. CR LF, LF and CR each
// end a line, as the source loader reads them. This is the one place where
// the client's positions and the program's code point offsets meet.
class TextDocument {
 public:
  explicit TextDocument(std::u32string text = {});

  const std::u32string& text() const { return text_; }
  std::size_t line_count() const { return line_starts_.size(); }

  // The whole text replaced.
  void Replace(std::u32string text);

  // The text from `start` to `end` replaced by `text`, positions clamped to
  // the document as the protocol says.
  void Change(Position start, Position end, std::u32string_view text, PositionEncoding encoding);

  // The offset of `position` in the text: a character past the end of its
  // line stands for the line's end, a line past the last for the text's.
  std::size_t Offset(Position position, PositionEncoding encoding) const;

  // The position of the code point at `offset`.
  Position PositionOf(std::size_t offset, PositionEncoding encoding) const;

  // The code points of line `line` without its line end.
  std::u32string_view Line(std::size_t line) const;

  // Where line `line` begins in the text.
  std::size_t LineStart(std::size_t line) const { return line_starts_.at(line); }

  // The lines changed since the last call, or since the document was made.
  LineSpan TakeChangedLines();

 private:
  void FindLines();
  // Lines [first, line_count() - kept_after) changed, before the change
  // of that span is made: `kept_after` lines at the end stand.
  void NoteChanged(std::size_t first, std::size_t kept_after);
  // The line that the code point at `offset` stands in.
  std::size_t LineOf(std::size_t offset) const;

  std::u32string text_;
  std::vector<std::size_t> line_starts_;
  // The lines changed since the last TakeChangedLines, as the first
  // changed and the count of unchanged lines after them, and the count of
  // lines then.
  bool changed_ = true;
  std::size_t changed_first_ = 0;
  std::size_t unchanged_after_ = 0;
  std::size_t lines_then_ = 0;
};

// The units that `code_point` takes in `encoding`.
std::size_t UnitsOf(char32_t code_point, PositionEncoding encoding);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_TEXT_DOCUMENT_H_
