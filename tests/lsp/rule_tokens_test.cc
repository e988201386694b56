// The server's reading of a line: its tokens, and the hover on each, as the
// compiler reads the rule.
#include "lsp/rule_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/language_features.h"

namespace syllabra::lsp {
namespace {

std::string Tokens(std::string_view line) {
  static constexpr std::string_view kNames[] = {"comment", "pattern",    "bracket", "separator",
                                                "phoneme", "unknown",    "lone",    "letter",
                                                "digit",   "punctuation"};
  std::string text;
  for (const Token& token : TokensOfLine(line)) {
    if (!text.empty()) text += ' ';
    text += std::string(kNames[static_cast<int>(token.kind)]) + "@" + std::to_string(token.start) +
            "+" + std::to_string(token.length);
  }
  return text;
}

TEST(RuleTokens, AreTheCompilersReading) {
  struct Row {
    std::string_view line;
    std::string tokens;
  };
  const Row rows[] = {
      {"; a comment", "comment@0+11"},
      {"(A)B=F OW",
       "bracket@0+1 pattern@1+1 bracket@2+1 pattern@3+1 separator@4+1 letter@5+1 "
       "phoneme@7+2"},
      // The pronunciation begins after the last "=": the others are pattern.
      {"(A)B=C=D",
       "bracket@0+1 pattern@1+1 bracket@2+1 pattern@3+1 pattern@4+1 pattern@5+1 "
       "separator@6+1 letter@7+1"},
      // C, J, Q and X begin or end names and never stand alone.
      {"(A)B=C", "bracket@0+1 pattern@1+1 bracket@2+1 pattern@3+1 separator@4+1 lone@5+1"},
      {"(A)B=TA2,",
       "bracket@0+1 pattern@1+1 bracket@2+1 pattern@3+1 separator@4+1 unknown@5+2 "
       "digit@7+1 punctuation@8+1"},
      // The rule "C" alone compiles to itself: no pattern, no error.
      {"C", "pattern@0+1"},
      {"c", "pattern@0+1"},
      {"(A)B", "bracket@0+1 pattern@1+1 bracket@2+1 pattern@3+1"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(Tokens(row.line), row.tokens);
  }
}

TEST(RuleTokens, HoverSaysWhatTheCompilerSays) {
  struct Row {
    std::string line;
    std::size_t column;
    std::optional<std::string> hover;
  };
  const Row rows[] = {
      {"(A)B=C", 5, "\"C\" cannot stand alone"},
      {"(A)B=TA", 5, "\"TA\" is not a phoneme name"},
      {"(A)B=F OW", 5, "The letter F passes through as it stands"},
      {"(A)B=F OW", 7, "Phoneme OW: code `h`, 104"},
      {"(A)B=F OW", 4, "The separator: the pronunciation follows"},
      {"(A)B=F OW", 1, "Exception #1: `(A)BeFh;`, 10 bytes of the text store"},
      {"C", 0, "Exception #1: `C;`, 4 bytes of the text store"},
      {"(A)B=C", 1, "Exception #1: does not compile"},
      {"; c", 1, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line + " @" + std::to_string(row.column));
    EXPECT_EQ(HoverText({row.line}, 0, row.column), row.hover);
  }
}

}  // namespace
}  // namespace syllabra::lsp
