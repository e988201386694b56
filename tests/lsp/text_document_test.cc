#include "lsp/text_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace syllabra::lsp {
namespace {

// Positions in both encodings over lines that end each way and hold
// characters of one to four UTF-8 bytes.
TEST(TextDocument, PositionsAndOffsetsAgreeInBothEncodings) {
  const TextDocument document(U"ab\r\nc\u00e9d\n\U0001F600x\rend");
  struct Row {
    std::size_t offset;
    Position utf16;
    Position utf8;
  };
  const Row rows[] = {
      {0, {0, 0}, {0, 0}},  {2, {0, 2}, {0, 2}},  // before the CR LF
      {4, {1, 0}, {1, 0}},  {6, {1, 2}, {1, 3}},  // after the two-byte é
      {8, {2, 0}, {2, 0}},  {9, {2, 2}, {2, 4}},  // after the astral character
      {11, {3, 0}, {3, 0}}, {14, {3, 3}, {3, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    EXPECT_EQ(document.PositionOf(row.offset, PositionEncoding::kUtf16), row.utf16);
    EXPECT_EQ(document.PositionOf(row.offset, PositionEncoding::kUtf8), row.utf8);
    EXPECT_EQ(document.Offset(row.utf16, PositionEncoding::kUtf16), row.offset);
    EXPECT_EQ(document.Offset(row.utf8, PositionEncoding::kUtf8), row.offset);
  }
  EXPECT_EQ(document.line_count(), 4u);
  EXPECT_EQ(document.Line(1), U"c\u00e9d");
}

TEST(TextDocument, PositionsPastTheEndAreClamped) {
  const TextDocument document(U"ab\r\ncd");
  EXPECT_EQ(document.Offset({0, 99}, PositionEncoding::kUtf16), 2u) << "not into the line end";
  EXPECT_EQ(document.Offset({7, 0}, PositionEncoding::kUtf16), 6u);
  // Inside a surrogate pair stands for the character's start.
  const TextDocument astral(U"\U0001F600");
  EXPECT_EQ(astral.Offset({0, 1}, PositionEncoding::kUtf16), 0u);
}

// Edits as editors send them, a lone CR joined with a new LF among them.
TEST(TextDocument, ChangesReplaceTheirRange) {
  struct Row {
    const char* name;
    std::u32string before;
    Position start;
    Position end;
    std::u32string text;
    std::u32string after;
    std::size_t lines;
  };
  const Row rows[] = {
      {"insert", U"(A)B=AE\n", {0, 7}, {0, 7}, U" N", U"(A)B=AE N\n", 2},
      {"across lines", U"a\nb\nc", {0, 1}, {2, 0}, U"", U"ac", 1},
      {"a CR joined with a new LF", U"a\rb", {0, 1}, {0, 1}, U"", U"a\rb", 2},
      {"LF after a lone CR", U"a\rb", {1, 0}, {1, 0}, U"\n", U"a\r\nb", 2},
      {"after an astral character", U"\U0001F600x", {0, 2}, {0, 3}, U"y", U"\U0001F600y", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextDocument document(row.before);
    document.Change(row.start, row.end, row.text, PositionEncoding::kUtf16);
    EXPECT_EQ(document.text(), row.after);
    EXPECT_EQ(document.line_count(), row.lines);
  }
}

// A change finds only the lines round it again; after any run of changes
// that make and break CR LF pairs at their edges, the lines must be those
// of the same text read whole.
TEST(TextDocument, LinesAfterChangesAreThoseOfTheTextReadWhole) {
  const std::u32string pieces[] = {U"", U"a", U"\r", U"\n", U"\r\n", U"b\rc", U"\nd\r"};
  std::uint32_t seed = 12345;
  const auto random = [&seed](std::size_t below) {
    seed = seed * 1103515245 + 12345;
    return static_cast<std::size_t>((seed >> 8) % below);
  };
  TextDocument document(U"x\r\ny\rz\n");
  for (int step = 0; step < 3000; ++step) {
    const std::size_t size = document.text().size();
    const std::size_t from = random(size + 1);
    const std::size_t to = from + random(std::min<std::size_t>(size - from, 3) + 1);
    const Position start = document.PositionOf(from, PositionEncoding::kUtf16);
    const Position end = document.PositionOf(to, PositionEncoding::kUtf16);
    document.Change(start, end, pieces[random(std::size(pieces))], PositionEncoding::kUtf16);
    const TextDocument whole(document.text());
    ASSERT_EQ(document.line_count(), whole.line_count()) << step;
    for (std::size_t line = 0; line < whole.line_count(); ++line) {
      ASSERT_EQ(document.LineStart(line), whole.LineStart(line)) << step << " line " << line;
    }
  }
}

}  // namespace
}  // namespace syllabra::lsp
