// The check engine at its own floor: a text in, findings out, each kind
// with its place, range, notes and fix.
#include "check/check_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/platform.h"

namespace syllabra {
namespace {

// A finding as one line: severity, code, line:column, the byte range, the
// message, each note with its place, the fix, and what else it carries.
std::string Summary(const Finding& finding) {
  std::string text = finding.severity == Severity::kError ? "E " : "W ";
  text += finding.code + " " + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
          " [" + std::to_string(finding.range.start) + "," + std::to_string(finding.range.end) +
          ") " + finding.message;
  for (const FindingNote& note : finding.notes) {
    text +=
        " | " + std::to_string(note.line) + ":" + std::to_string(note.column) + " " + note.message;
  }
  // The text is quoted so that a fix that only deletes shows as an empty pair of quotes, as for
  // the byte order mark, and is not mistaken for no fix.
  if (finding.fix) text += " | fix \"" + finding.fix->text + "\"";
  if (finding.exact_duplicate) text += " | changes nothing";
  // Written only where a limit is set; the limit test below picks its findings by this mark.
  if (finding.limit) text += " | error " + std::to_string(*finding.limit);
  return text;
}

// Each call sets up its own platform, store and checker, so no rule or store use carries over from
// one source to the next. The findings are taken after the whole file is read.
std::vector<std::string> Check(const std::string& source,
                               const WarningSwitches& switches = WarningSwitches()) {
  FakePlatform fake;
  fake.AddFile("t.exc", source);
  TextStore store;
  SourceChecker checker(store, "t.exc", switches);
  checker.Check(*fake.files().OpenForReading("t.exc"));
  std::vector<std::string> found;
  for (const Finding& finding : checker.TakeFindings()) found.push_back(Summary(finding));
  return found;
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(SourceChecker, FindsEachKindWithItsPlaceRangeNotesAndFix) {
  struct Row {
    const char* name;
    std::string source;
    std::vector<std::string> findings;
  };
  const Row rows[] = {
      {"a clean source", "; c\r\n(A)B=AE\r\n(PH)ONE=F OW N\r\n", {}},
      {"two letters that each stand alone",
       "(A)B=TA\r\n",
       {"E unknown-phoneme 1:6 [5,7) \"TA\" is not a phoneme name | 1:6 two letters written "
        "together are read as one phoneme name; write \"T A\" | fix \"T A\""}},
      {"no bracket",
       "AB=AE\r\n",
       {"E no-bracket 1:1 [0,5) no \"(\": the letters to pronounce stand in brackets"}},
      {"no separator",
       "(A)B\r\n",
       {"E no-separator 1:5 [2,4) no \"=\" after \")\" | 1:5 the pronunciation part is missing: "
        "write \"=\" and the phoneme names after the pattern"}},
      {"a second opening bracket",
       "((A)B=AE\r\n",
       {"E second-opening-bracket 1:2 [1,2) a second \"(\": a rule has one part in brackets"}},
      {"a second closing bracket",
       "(A))B=AE\r\n",
       {"E second-closing-bracket 1:4 [3,4) a second \")\": a rule has one part in brackets"}},
      {"a closing bracket first",
       "A)(B=AE\r\n",
       {"E closing-before-opening 1:2 [1,2) \")\" before any \"(\""}},
      {"a bracket never closed",
       "(AB=AE\r\n",
       {"E unclosed-bracket 1:1 [0,6) \"(\" is never closed"}},
      {"a lone letter",
       "(A)B=C\r\n",
       {"E lone-letter 1:6 [5,6) \"C\" cannot stand alone | 1:6 \"C\" only begins a phoneme "
        "name: CH"}},
      {"a comment after a rule is part of it",
       "(A)B=AE ;c\r\n",
       {"E lone-letter 1:10 [9,10) \"C\" cannot stand alone | 1:10 a comment is a whole line that "
        "begins with \";\"; after the \"=\" a \";\" is part of the pronunciation"}},
      {"a rule given twice, the second changing nothing",
       "(A)B=AE\r\n; c\r\n(a)b=ae\r\n",
       {"W duplicate-rule 3:1 [0,7) the same rule as on line 1 | 1:1 first written here | "
        "changes nothing"}},
      {"a pattern pronounced two ways",
       "(A)B=AE\r\n(a)b=OW\r\n",
       {"W conflicting-rule 2:1 [0,7) \"(A)B\" is given another pronunciation than on line 1 | "
        "1:1 the first pronunciation is here"}},
      {"a byte order mark",
       "\xEF\xBB\xBF(A)B=AE\r\n",
       {"W byte-order-mark 1:1 [0,3) the file begins with a UTF-8 byte order mark, which is read "
        "as part of the first line | 1:1 fix: Remove the UTF-8 byte order mark; the object file "
        "changes: its first rule, and in the autoload layout its \"18G\" record of foreign "
        "characters | fix \"\""}},
      {"every error of a source, not only the first",
       "(A)B=TA\r\nAB=AE\r\n(A)B=AE\r\n",
       {"E unknown-phoneme 1:6 [5,7) \"TA\" is not a phoneme name | 1:6 two letters written "
        "together are read as one phoneme name; write \"T A\" | fix \"T A\"",
        "E no-bracket 2:1 [0,5) no \"(\": the letters to pronounce stand in brackets"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Check(row.source), row.findings);
  }
}

TEST(SourceChecker, ReportsEachLimitOnceAtItsLine) {
  // The 2002nd rule is one too many; the lines after it are still read,
  // so its own duplicate is found too.
  const std::vector<std::string> past_the_table = Check(Repeated("(A)B=AE\r\n", 2002));
  // Stops before the index below can wrap round on a short list. The limit finding is next to last
  // because the duplicate warning of the 2002nd rule follows it.
  ASSERT_GE(past_the_table.size(), 2U);
  // Column 0 goes with a finding about the line as a whole; the range still covers the seven bytes
  // of the rule.
  EXPECT_EQ(past_the_table[past_the_table.size() - 2],
            "E rule-limit 2002:0 [0,7) more than 2001 rules | error 9");

  std::string full;
  for (int i = 0; i < 240; ++i)
    full += "(A)B" + std::to_string(i) + "=" + Repeated("AE", 60) + "\r\n";
  std::vector<std::string> limits;
  for (const std::string& finding : Check(full)) {
    if (finding.find("| error ") != std::string::npos) limits.push_back(finding);
  }
  // One finding only, though 48 more rules follow the one that did not fit.
  EXPECT_EQ(limits, std::vector<std::string>{
                        "E text-store 192:0 [0,128) the rules no longer fit in the synthesizer's "
                        "text store of 32,768 bytes | error 14"});
}

TEST(SourceChecker, GivesOnlyTheWarningsSwitchedOn) {
  WarningSwitches none;
  none.on.fill(false);
  // The text has a byte order mark and a pattern pronounced two ways, both of which warn under the
  // default switches.
  EXPECT_EQ(Check("\xEF\xBB\xBF(A)B=AE\r\n(A)B=AE\r\n(A)B=OW\r\n", none),
            std::vector<std::string>{});
  WarningSwitches duplicates_only = none;
  duplicates_only.on[static_cast<std::size_t>(WarningKind::kDuplicateRule)] = true;
  EXPECT_EQ(Check("(A)B=AE\r\n(A)B=AE\r\n(A)B=OW\r\n", duplicates_only),
            std::vector<std::string>{"W duplicate-rule 2:1 [0,7) the same rule as on line 1 | 1:1 "
                                     "first written here | changes nothing"});
}

}  // namespace
}  // namespace syllabra
