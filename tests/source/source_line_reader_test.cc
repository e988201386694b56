/*
 * Checks how SourceLineReader splits a file's bytes into lines, which end it names for each, and
 * what it does at a length limit. Text goes in through a file of a FakePlatform, and ReadLines
 * collects the lines until AtEnd. Past the limit the plain ReadLine throws FatalError, while the
 * overload given a CutThere shortens the line and goes on.
 */
#include "source/source_line_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "errors/fatal_error.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

struct Line {
  std::string text;
  LineEnd end;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << '"' << line.text << "\"/" << static_cast<int>(line.end);
}

// The default limit of 1048576 is far above the longest line read with it, 70000 bytes, so only
// the calls that pass their own limit can overflow.
std::vector<Line> ReadLines(const std::string& content, std::size_t max_length = 1 << 20) {
  FakePlatform fake;
  fake.AddFile("src", content);
  const auto file = fake.files().OpenForReading("src");
  SourceLineReader reader(*file);
  std::vector<Line> lines;
  std::string text;
  while (!reader.AtEnd()) {
    const LineEnd end = reader.ReadLine(text, max_length);
    lines.push_back({text, end});
  }
  return lines;
}

TEST(SourceLineReader, EndsLinesAtEveryKindOfLineEndWithoutLosingBytes) {
  using enum LineEnd;
  const std::string long_line(70000, 'x');  // longer than one read block
  // The literals are split after \x1a because a following B or C would be read as another hex
  // digit. The text with a NUL is built with its length, 5, since it would otherwise end at the
  // NUL.
  const std::pair<std::string, std::vector<Line>> cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {{"A", kCrLf}, {"B", kCrLf}}},
      {"A\nB\n", {{"A", kLf}, {"B", kLf}}},
      {"A\rB\r", {{"A", kCr}, {"B", kCr}}},
      {"A\rB", {{"A", kCr}, {"B", kEndOfFile}}},
      {"last", {{"last", kEndOfFile}}},
      {"\r\n\r\n", {{"", kCrLf}, {"", kCrLf}}},
      {"A\n\rB", {{"A", kLf}, {"", kCr}, {"B", kEndOfFile}}},
      {"A\r\r\nB", {{"A", kCr}, {"", kCrLf}, {"B", kEndOfFile}}},
      {"\x1a", {}},
      {"A\r\n\x1a", {{"A", kCrLf}}},
      {"A\r\n\x1a"
       "B\r\n",
       {{"A", kCrLf}}},
      {"AB\x1a"
       "CD\r\n",
       {{"AB", kCtrlZ}}},
      {"AB\x1a", {{"AB", kCtrlZ}}},
      {std::string("A\0B\r\n", 5), {{std::string("A\0B", 3), kCrLf}}},
      {"\xff\xfe\n", {{"\xff\xfe", kLf}}},
      {long_line + "\r\nB", {{long_line, kCrLf}, {"B", kEndOfFile}}},
  };
  for (const auto& [content, lines] : cases) {
    SCOPED_TRACE(content.substr(0, 20));
    EXPECT_EQ(ReadLines(content), lines);
  }
}

TEST(SourceLineReader, ReadsACrLfSplitAcrossTwoBlocksAsOneLineEnd) {
  // With 65535 letters the CR is byte 65536 and the LF opens the next block. A reader that decided
  // at the CR alone would give kCr and then an extra empty line.
  const std::string first(65535, 'x');  // the CR is the last byte of the first block
  EXPECT_EQ(ReadLines(first + "\r\nB"),
            (std::vector<Line>{{first, LineEnd::kCrLf}, {"B", LineEnd::kEndOfFile}}));
}

TEST(SourceLineReader, RaisesOutOfStoreOnceALineIsLongerThanAllowed) {
  EXPECT_EQ(ReadLines("12345\n", 5).front().text, "12345");
  try {
    ReadLines("123456\n", 5);
    FAIL() << "read";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 14);
  }
}

TEST(SourceLineReader, StopsReadingAHugeLineEarly) {
  FakePlatform fake;
  // These 10485760 bytes would take 160 reads of 65536 bytes, so a bound of two shows that the
  // limit acts during reading.
  fake.AddFile("src", std::string(10 << 20, 'x'));
  const auto file = fake.files().OpenForReading("src");
  SourceLineReader reader(*file);
  std::string line;
  EXPECT_THROW(reader.ReadLine(line, 32768), FatalError);
  EXPECT_LE(fake.operation_count(Operation::kRead), 2u);
}

// A line is cut where it outgrows its room, as the check reads the lines
// after a limit.
class CutThere final : public LineOverflow {
 public:
  std::size_t Overflowed(std::size_t kept) override {
    cut = true;
    return kept;
  }
  bool cut = false;
};

// A line of any length costs no more than what is kept of it, and the next
// line begins after its line end, as with a line that fits.
TEST(SourceLineReader, CutsALongLineAndGoesOnAfterIt) {
  FakePlatform fake;
  fake.AddFile("src", std::string(200000, 'x') + "\r\n(A)B=AE\r\n");
  const auto file = fake.files().OpenForReading("src");
  SourceLineReader reader(*file);
  std::string line;
  CutThere first;
  EXPECT_EQ(reader.ReadLine(line, 5, first), LineEnd::kCrLf);
  EXPECT_EQ(line, "xxxxx");
  EXPECT_TRUE(first.cut);
  // A second object is needed because nothing sets cut back to false.
  CutThere second;
  EXPECT_EQ(reader.ReadLine(line, 5, second), LineEnd::kCrLf);
  // The line has seven characters and five are kept; AtEnd below shows that the remaining "AE" was
  // consumed too.
  EXPECT_EQ(line, "(A)B=");
  EXPECT_TRUE(second.cut);
  ASSERT_TRUE(reader.AtEnd());
}

TEST(SourceLineReader, CutsNothingOfALineThatFits) {
  FakePlatform fake;
  fake.AddFile("src", "12345\n");
  const auto file = fake.files().OpenForReading("src");
  SourceLineReader reader(*file);
  std::string line;
  CutThere overflow;
  EXPECT_EQ(reader.ReadLine(line, 5, overflow), LineEnd::kLf);
  EXPECT_EQ(line, "12345");
  EXPECT_FALSE(overflow.cut);
}

}  // namespace
}  // namespace syllabra
