/*
 * Feeds source text through a fake file into LoadSource and LoadLines and checks which lines
 * become rules, where the limits lie and how failures surface. Loaded and LoadError wrap
 * LoadSource, which raises an error at the first limit. LoadLines instead takes an open file and a
 * sink, and the sink decides whether loading goes on. Both fill an ExceptionTable that shares its
 * TextStore with the text of the lines, so a load can run out of slots (error 9) or of room (error
 * 14).
 */
#include "source/load_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "errors/fatal_error.h"
#include "platform/fake/platform.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

std::vector<std::string> Loaded(const std::string& content) {
  FakePlatform fake;
  fake.AddFile("src.exc", content);
  TextStore store;
  ExceptionTable table(store);
  LoadSource(fake.files(), "src.exc", table, store);
  std::vector<std::string> rules;
  for (std::size_t i = 0; i < table.count(); ++i) rules.push_back(table.slot(i).value());
  return rules;
}

// The rules are dropped, since only the number of the error raised on the way matters.
int LoadError(const std::string& content) {
  return RaisedErrorNumber([&] { Loaded(content); });
}

std::string Rules(int count, const std::string& line_end = "\r\n") {
  std::string content;
  for (int i = 0; i < count; ++i) content += "(A)B=AE" + line_end;
  return content;
}

TEST(LoadSource, KeepsRulesAndSkipsEmptyAndCommentLines) {
  using Rules = std::vector<std::string>;
  // Only a semicolon in the first column makes a comment, so " ;x" and a line of blanks are kept
  // as rules. Byte 1a ends the source even with text after it. CR, LF and the pair each end a
  // line, and the last line needs no ending. Lines of 300 characters are neither cut nor split.
  const std::pair<std::string, Rules> cases[] = {
      {"", {}},
      {"; only a comment\r\n\r\n", {}},
      {"(A)B=AE\r\n; note\r\n(C)D=EH\r\n", {"(A)B=AE", "(C)D=EH"}},
      {" ;x\r\n;y\r\n", {" ;x"}},
      {"   \r\n", {"   "}},
      {"(A)B=AE ;x\n", {"(A)B=AE ;x"}},
      {"(A)B=AE\r\n\x1a(C)D=EH\r\n", {"(A)B=AE"}},
      {"(a)\tb=ae", {"(a)\tb=ae"}},
      {"A\rB\nC\r\n", {"A", "B", "C"}},
      {";" + std::string(300, 'x') + "\r\n(A)B=AE", {"(A)B=AE"}},
      {std::string(300, 'y') + "\r\n", {std::string(300, 'y')}},
  };
  for (const auto& [content, rules] : cases) {
    SCOPED_TRACE(content.substr(0, 30));
    EXPECT_EQ(Loaded(content), rules);
  }
}

TEST(LoadSource, Holds2001RulesAndRaises9AtAnyFurtherLine) {
  EXPECT_EQ(Loaded(Rules(2001)).size(), 2001u);
  // Byte 1a right after the last rule ends the source, so no further line is met and the full
  // table is accepted.
  EXPECT_EQ(Loaded(Rules(2001) + "\x1a" + "more\r\n").size(), 2001u);
  EXPECT_EQ(LoadError(Rules(2001) + "(A)B=AE\r\n"), 9);
  // Even a line that would not be kept raises the error once the slots are used up.
  EXPECT_EQ(LoadError(Rules(2001) + "\r\n"), 9);
  EXPECT_EQ(LoadError(Rules(2001) + "; comment\r\n"), 9);
}

TEST(LoadSource, Raises14WhenTheRulesOutgrowTheStore) {
  // 32,768 bytes less the two slot lists leave 24,744 for the lines.
  const std::string rule(98, 'x');  // 100 bytes a rule
  std::string content;
  // 247 rules of 100 bytes take 24,700 of the 24,744 and leave 44, too little for a 248th.
  for (int i = 0; i < 247; ++i) content += rule + "\n";
  EXPECT_EQ(Loaded(content).size(), 247u);
  EXPECT_EQ(LoadError(content + rule + "\n"), 14);
  // A comment needs room in the store while it is read, so an overlong one fails although it would
  // never become a rule.
  EXPECT_EQ(LoadError(std::string(1 << 20, ';')), 14);
}

TEST(LoadSource, ClosesTheSourceAndRaisesItsFailures) {
  FakePlatform fake;
  fake.AddFile("src.exc", "(A)B=AE\r\n");
  TextStore store;
  ExceptionTable table(store);
  // The failure is set for the close, after the rule has been read, and must still reach the
  // caller as a FatalError.
  fake.FailNext(Operation::kClose, 6);
  try {
    LoadSource(fake.files(), "src.exc", table, store);
    FAIL() << "loaded";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 52);
  }
  // A close that failed is not tried a second time.
  EXPECT_EQ(fake.operation_count(Operation::kClose), 1u);
}

// A sink that goes on, as the check's does.
struct NotingSink final : LoadSink {
  // Returning instead of throwing is what lets LoadLines carry on past the limit.
  void LimitReached(int error, std::size_t number) override { limits.push_back({error, number}); }
  void LineRead(std::size_t number, const std::string& line, bool is_rule) override {
    lines.push_back({number, line.size()});
    rules += is_rule ? 1 : 0;
  }
  std::vector<std::pair<int, std::size_t>> limits;         // error, line
  std::vector<std::pair<std::size_t, std::size_t>> lines;  // number, bytes kept
  int rules = 0;
};

TEST(LoadLines, ASinkThatGoesOnHearsTheLimitOnceAtItsLineAndReadsEveryLineAfter) {
  const std::string hundred(98, 'x');  // 100 bytes a rule in the store
  std::string near_full;
  for (int i = 0; i < 247; ++i) near_full += hundred + "\n";
  struct Case {
    std::string content;
    std::pair<int, std::size_t> limit;
    std::size_t kept_in_table;
    std::size_t lines;
    std::pair<std::size_t, std::size_t> last_line;  // number, bytes kept
  };
  const Case cases[] = {
      {Rules(2001) + "(C)D=EH\r\n;x\r\n(E)F=AE", {9, 2002}, 2001, 2004, {2004, 7}},
      {near_full + hundred + "\n(A)B=AE\n", {14, 248}, 247, 249, {249, 7}},
      {std::string(1 << 20, 'y') + "\n;x\n" + std::string(40000, 'z'), {14, 1}, 0, 3, {3, 32769}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit.second);
    FakePlatform fake;
    fake.AddFile("src.exc", c.content);
    TextStore store;
    ExceptionTable table(store);
    NotingSink sink;
    SourcePlace where;
    const auto file = fake.files().OpenForReading("src.exc");
    LoadLines(*file, table, store, sink, where);
    // Exactly one entry is expected, though more lines follow the limit.
    EXPECT_EQ(sink.limits, (std::vector<std::pair<int, std::size_t>>{c.limit}));
    EXPECT_EQ(table.count(), c.kept_in_table);
    EXPECT_EQ(sink.lines.size(), c.lines);
    EXPECT_EQ(sink.lines.back(), c.last_line);
    EXPECT_EQ(where.line, 0u);
  }
}

}  // namespace
}  // namespace syllabra
