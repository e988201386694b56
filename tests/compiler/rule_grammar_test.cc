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
    std::size_t position;   // of the fault, or where the scan ended
    std::size_t separator;  // the rule's last "=", without a fault
    bool foreign;
  };
  const Case cases[] = {
      {"(A)NODE=AE", std::nullopt, 7, 7, false},
      // The scan ends at the first "=" after the ")", the pronunciation
      // begins after the last.
      {"X(A)=B=C", std::nullopt, 4, 6, false},
      // What follows the scan's end is never looked at.
      {"(A)=((\xe9", std::nullopt, 3, 3, false},
      {"=(A)=B", std::nullopt, 4, 4, false},
      {"(\xe9)=B", std::nullopt, 3, 3, true},
      {"(A)=B=\xe9", std::nullopt, 3, 5, false},
      {"", SyntaxReason::kNoBracket, 0, 0, false},
      {"ANODE=AE", SyntaxReason::kNoBracket, 0, 0, false},
      {"A)=B", SyntaxReason::kClosingBeforeOpening, 1, 0, false},
      {"((A)=B", SyntaxReason::kSecondOpening, 1, 0, false},
      {"(A)(B)=C", SyntaxReason::kSecondOpening, 3, 0, false},
      {"(A))=B", SyntaxReason::kSecondClosing, 3, 0, false},
      {"N(\xe9=AE", SyntaxReason::kUnclosedBracket, 1, 0, true},
      // A pattern as the lister scans it: well formed, the "=" still to come.
      {"(A)NODE", SyntaxReason::kNoSeparator, 7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const BracketScan scan = ScanBrackets(c.rule);
    EXPECT_EQ(scan.fault, c.fault);
    EXPECT_EQ(c.fault ? scan.position : scan.scan_end, c.position);
    if (!c.fault) {
      EXPECT_EQ(scan.separator, c.separator);
    }
    EXPECT_EQ(scan.foreign, c.foreign);
  }
  static_assert(!ScanBrackets("(A)=B").fault, "the scan runs at compile time too");
}

// The pronunciation as the compiler reads it, element by element.
TEST(RuleGrammar, ForEachSoundReadsAPronunciationOnceFromTheLeft) {
  const auto read = [](std::string_view pronunciation) {
    std::string sounds;
    ForEachSound(pronunciation, [&](const Sound& sound) {
      static constexpr std::string_view kNames[] = {"phoneme",    "unknown", "lone",
                                                    "blank-code", "blank",   "char"};
      if (!sounds.empty()) sounds += ' ';
      sounds += std::string(kNames[static_cast<int>(sound.kind)]) + "@" +
                std::to_string(sound.start) + "+" + std::to_string(sound.length);
      return true;
    });
    return sounds;
  };
  struct Case {
    std::string_view pronunciation;
    std::string sounds;
  };
  const Case cases[] = {
      {"f ow n", "char@0+1 blank@1+1 phoneme@2+2 blank@4+1 char@5+1"},
      {"AETA", "phoneme@0+2 unknown@2+2"},  // two capitals are one pair, whatever follows
      {"T  AE ", "char@0+1 blank-code@1+2 phoneme@3+2 char@5+1"},  // a last blank stays
      {"C,2", "lone@0+1 char@1+1 char@2+1"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pronunciation);
    EXPECT_EQ(read(c.pronunciation), c.sounds);
  }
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
