#include "errors/diagnostic.h"

#include <gtest/gtest.h>

#include <string>

namespace syllabra {
namespace {

TEST(DiagnosticTest, LinesInTheGnuFormat) {
  const struct {
    std::string place;
    Severity severity;
    std::string expected;
  } rows[] = {
      {DiagnosticPlace("medical.exc", 11, 14), Severity::kError, "medical.exc:11:14: error: m\n"},
      {DiagnosticPlace("medical.exc", 1802), Severity::kWarning, "medical.exc:1802: warning: m\n"},
      {DiagnosticPlace("compile"), Severity::kNote, "compile: note: m\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(DiagnosticLine(row.place, row.severity, "m", {}), row.expected);
  }
}

TEST(DiagnosticTest, ColourAsGccShowsIt) {
  EXPECT_EQ(DiagnosticLine("f:1:2", Severity::kError, "m", {.colour = true}),
            "\x1b[01m\x1b[Kf:1:2:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K m\n");
  EXPECT_EQ(SourceExcerpt("ab", 2, {.colour = true}), "ab\n \x1b[01;32m\x1b[K^\x1b[m\x1b[K\n");
}

// A line appended from its place's parts, with its message's tail apart,
// is the line written from the place and the message whole, in every
// style, after whatever the text held before.
TEST(DiagnosticTest, AppendedLineIsTheLineWrittenWhole) {
  const DiagnosticStyle styles[] = {
      {},
      {.colour = true},
      {.escape_controls = true},
      {.colour = true, .escape_controls = true, .characters = TerminalCharacters::kUtf8},
  };
  const struct {
    DiagnosticAt at;
    std::string message;
    std::string tail;
  } rows[] = {
      {{"medical.exc", 11, 14}, "m", ""},
      {{"medical.exc", 1802, 0}, "rule given before", " [-Wduplicate-rule]"},
      {{"a\x1b[2Jb.exc", 3, 1}, "x\x9b", " [-Wcode]"},
      // A tail that completes the message's last character is shown with it.
      {{"\xd1", 0, 0}, "ends \xd1", "\x81"},
  };
  for (const DiagnosticStyle& style : styles) {
    for (const auto& row : rows) {
      SCOPED_TRACE(DiagnosticPlace(row.at.file, row.at.line, row.at.column) + " " +
                   std::to_string(style.colour) + std::to_string(style.escape_controls));
      std::string text = "before\n";
      AppendDiagnosticLine(text, row.at, Severity::kWarning, row.message, style, row.tail);
      EXPECT_EQ(text, "before\n" +
                          DiagnosticLine(DiagnosticPlace(row.at.file, row.at.line, row.at.column),
                                         Severity::kWarning, row.message + row.tail, style));
    }
  }
}

TEST(DiagnosticTest, CaretStandsUnderItsByteWithTabsKept) {
  EXPECT_EQ(SourceExcerpt("(A)B=TA", 6, {}), "(A)B=TA\n     ^\n");
  EXPECT_EQ(SourceExcerpt("\t(A", 2, {}), "\t(A\n\t^\n");
  EXPECT_EQ(SourceExcerpt("(A)B", 5, {}), "(A)B\n    ^\n");  // just past the end
  EXPECT_EQ(SourceExcerpt("x", 1, {}), "x\n^\n");
}

// Names and rules come from files: on a terminal their control characters
// are shown, never obeyed, and the caret still stands under its byte.
TEST(DiagnosticTest, EscapesNamesAndRulesOnATerminal) {
  const DiagnosticStyle terminal{.escape_controls = true};
  EXPECT_EQ(DiagnosticLine("s\x1b]0;x\a.exc:2:6", Severity::kError, "\"T\x9b\"", terminal),
            "s^[]0;x^G.exc:2:6: error: \"T\\x9b\"\n");
  EXPECT_EQ(SourceExcerpt("(\x1b)B=\x9bTA", 7, terminal), "(^[)B=\\x9bTA\n          ^\n");
  EXPECT_EQ(SourceExcerpt("(\x9b)=TA", 5,
                          {.escape_controls = true, .characters = TerminalCharacters::kCodePage}),
            "(\x9b)=TA\n    ^\n");
}

// On a UTF-8 terminal a character of several bytes takes one column and an
// escaped one the width of its notation, so the caret still stands under
// the byte the column counts.
TEST(DiagnosticTest, CaretStandsUnderItsByteOnAUtf8Terminal) {
  const DiagnosticStyle utf8{.escape_controls = true, .characters = TerminalCharacters::kUtf8};
  const struct {
    std::string line;
    std::size_t column;
    std::string expected;
  } rows[] = {
      {"(\xd1\x81)=TA", 6, "(\xd1\x81)=TA\n    ^\n"},
      {"(\xc2\x9b)=TA", 6, "(\\xc2\\x9b)=TA\n" + std::string(11, ' ') + "^\n"},
      {"(\xe2\x82\xac\x9b)=TA", 8, "(\xe2\x82\xac\\x9b)=TA\n" + std::string(8, ' ') + "^\n"},
      // A column inside a character: the caret after the whole character.
      {"(\xd1\x81)", 3, "(\xd1\x81)\n  ^\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(SourceExcerpt(row.line, row.column, utf8), row.expected);
  }
  // Redirected, each byte is a column, as the column counts.
  EXPECT_EQ(SourceExcerpt("(\xd1\x81)=TA", 6, {}), "(\xd1\x81)=TA\n     ^\n");
}

// The fix-it line starts where its edit starts, placed as the caret is
// under the same line, and is coloured as gcc colours its own.
TEST(DiagnosticTest, FixItTextStandsWhereItGoes) {
  const DiagnosticStyle utf8{.escape_controls = true, .characters = TerminalCharacters::kUtf8};
  const struct {
    std::string line;
    std::size_t column;
    DiagnosticStyle style;
    std::string expected;
  } rows[] = {
      {"(A)B=TA", 6, {}, "     T A\n"},
      {"(A)B=\tTA", 7, {}, "     \tT A\n"},
      {"(\x1b)B=TA", 6, utf8, "      T A\n"},
      {"(\xd1\x81)=TA", 6, utf8, "    T A\n"},
      {"x=TA", 3, {.colour = true}, "  \x1b[32m\x1b[KT A\x1b[m\x1b[K\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(FixItLine(row.line, row.column, "T A", row.style), row.expected);
    // The caret of the same column stands on the fix's first byte.
    const std::string caret = SourceExcerpt(row.line, row.column, row.style);
    if (!row.style.colour) {
      EXPECT_EQ(caret.substr(caret.find('\n') + 1).find('^'), row.expected.find('T'));
    }
  }
}

}  // namespace
}  // namespace syllabra
