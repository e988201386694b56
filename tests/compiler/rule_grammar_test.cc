#include "compiler/rule_grammar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace syllabra {
namespace {

// The one bracket scan, as the compiler reads a whole rule and the lister
// a pattern that an "=" is to follow.
TEST(RuleGrammar, ScanBracketsStopsAtTheFirstFaultOrTheSeparator) {
  struct Case {
    std::string rule;
    std::optional<SyntaxReason> fault;
    std::size_t position;  // of the fault, or of the separator
    bool foreign;
  };
  const Case cases[] = {
      {"(A)NODE=AE", std::nullopt, 7, false},
      {"X(A)=B=C", std::nullopt, 4, false},
      // What follows the separator is never looked at.
      {"(A)=((\xe9", std::nullopt, 3, false},
      {"=(A)=B", std::nullopt, 4, false},
      {"(\xe9)=B", std::nullopt, 3, true},
      {"", SyntaxReason::kNoBracket, 0, false},
      {"ANODE=AE", SyntaxReason::kNoBracket, 0, false},
      {"A)=B", SyntaxReason::kClosingBeforeOpening, 1, false},
      {"((A)=B", SyntaxReason::kSecondOpening, 1, false},
      {"(A)(B)=C", SyntaxReason::kSecondOpening, 3, false},
      {"(A))=B", SyntaxReason::kSecondClosing, 3, false},
      {"N(\xe9=AE", SyntaxReason::kUnclosedBracket, 1, true},
      // A pattern as the lister scans it: well formed, the "=" still to come.
      {"(A)NODE", SyntaxReason::kNoSeparator, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const BracketScan scan = ScanBrackets(c.rule);
    EXPECT_EQ(scan.fault, c.fault);
    EXPECT_EQ(c.fault ? scan.position : scan.separator, c.position);
    EXPECT_EQ(scan.foreign, c.foreign);
  }
  static_assert(!ScanBrackets("(A)=B").fault, "the scan runs at compile time too");
}

TEST(RuleGrammar, FourCapitalsStandOnlyInAPhonemeName) {
  std::string partnered;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (!MayStandAlone(c)) partnered += c;
  }
  EXPECT_EQ(partnered, "CJQX");
  EXPECT_FALSE(MayStandAlone('a'));
}

}  // namespace
}  // namespace syllabra
