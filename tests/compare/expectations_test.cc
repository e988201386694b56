// A table held to a file of expectations: each expectation compiled and
// compared, as codes, with the rules of its pattern.
#include "compare/expectations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_output.h"

namespace syllabra {
namespace {

// A finding as one line: severity, code, line, message, and each note with
// its file and line.
std::string Summary(const Finding& finding) {
  std::string text = finding.severity == Severity::kError ? "E " : "W ";
  text += finding.code + " " + std::to_string(finding.line) + ": " + finding.message;
  for (const FindingNote& note : finding.notes) {
    // A note in the expectations file has no file name, and then only its line is given, as in "1
    // the first expectation"; a note in a source reads "s1.exc:3 the rule".
    text += " | " + (note.file.empty() ? "" : note.file + ":") + std::to_string(note.line) + " " +
            note.message;
  }
  return text;
}

struct Tested {
  std::vector<std::string> findings;
  std::string summary;
};

// Sources are named s1.exc, s2.exc and so on by their place, which is how the expected notes refer
// to them. An object file gets such a name too, so the row that passes one also holds ReadVersion
// to telling an object by its bytes, not its extension.
Tested RunTest(const std::string& expectations, const std::vector<std::string>& sources) {
  const ExpectationFile file = ReadExpectations("t.ext", expectations);
  std::vector<Version> versions;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    versions.push_back(ReadVersion("s" + std::to_string(k + 1) + ".exc", sources[k]));
  }
  const TestOutcome outcome = CheckExpectations(file, versions, TestWarnings());
  Tested tested;
  for (const Finding& finding : outcome.findings) tested.findings.push_back(Summary(finding));
  tested.summary = TestSummary(outcome.tally);
  return tested;
}

TEST(CheckExpectations, EachFindingWithItsPlaceAndTheRuleItIsAbout) {
  struct Row {
    const char* name;
    std::string expectations;
    std::vector<std::string> sources;
    std::vector<std::string> findings;
    std::string summary;
  };
  const std::string source = "; s\r\n(ASTHMA)=AE Z M AX\r\n(NAUSEA)=N AO Z IY AX\r\n";
  // The tally counts expectations, not findings or sources: with two sources, one that agrees and
  // one that does not make a single failure. An expectation that does not compile counts as an
  // error, neither passed nor failed, and a warning leaves the result as it was. An xfail mark
  // reaches over other comments to the next expectation and stops there, so in its first row
  // ASTHMA passes in the ordinary way. A rule from an object file has no line, so its note says 0
  // and names the rule by number.
  const Row rows[] = {
      {"each holds, compiled as a rule is",
       "; e\r\n(asthma)=ae z m ax\r\n\r\n(NAUSEA)=N AO Z  IY AX\r\n",
       {"; s\r\n(ASTHMA)=AE Z M AX\r\n(NAUSEA)=N AO Z  IY AX\r\n"},
       {},
       "2 passed, 0 failed"},
      {"spacing that is meaning",
       "(NAUSEA)=N AO Z  IY AX\r\n",
       {source},
       {"E pronounced-otherwise 1: the rule for (NAUSEA) compiles to N AO Z IY AX, not to the "
        "expected N AO Z  IY AX | s1.exc:3 the rule"},
       "0 passed, 1 failed"},
      {"no rule with the pattern",
       "(SEPSIS)=S EH P S IH S\r\n",
       {source},
       {"E no-rule 1: no rule of the sources has the pattern (SEPSIS)"},
       "0 passed, 1 failed"},
      {"an expectation that does not compile",
       "(ASTHMA)=AE Z M AX\r\n(NAUSEA)=TA\r\n",
       {source},
       {"E unknown-phoneme 2: \"TA\" is not a phoneme name | 2 two letters written together are "
        "read as one phoneme name; write \"T A\""},
       "1 passed, 0 failed, 1 error"},
      {"rules of the pattern in two sources: every one must hold",
       "(NAUSEA)=N AO Z IY AX\r\n",
       {source, "(NAUSEA)=N AO SH AX\r\n"},
       {"W several-rules 1: 2 rules of the sources have the pattern (NAUSEA); which of them the "
        "synthesizer takes is its own affair | s1.exc:3 a rule of it | s2.exc:1 a rule of it",
        "E pronounced-otherwise 1: the rule for (NAUSEA) compiles to N AO SH AX, not to the "
        "expected N AO Z IY AX | s2.exc:1 the rule"},
       "0 passed, 1 failed, 1 warning"},
      {"a second expectation for one pattern",
       "(ASTHMA)=AE Z M AX\r\n(asthma)=AE Z M AX\r\n",
       {source},
       {"W duplicate-expectation 2: a second expectation for the pattern (ASTHMA); the first is "
        "on line 1 | 1 the first expectation"},
       "2 passed, 0 failed, 1 warning"},
      {"marked to fail, and it fails",
       "; xfail: the synthesizer's rule is wrong\r\n(NAUSEA)=N AO SH AX\r\n(ASTHMA)=AE Z M AX\r\n",
       {source},
       {},
       "1 passed, 0 failed, 1 failed as expected"},
      {"marked to fail, but it holds",
       ";XFAIL\r\n; another comment\r\n(ASTHMA)=AE Z M AX\r\n",
       {source},
       {"E unexpected-pass 3: the rule for (ASTHMA) compiles to the expected AE Z M AX, though "
        "the expectation is marked to fail | s1.exc:2 the rule"},
       "0 passed, 1 failed"},
      {"a word beginning with xfail marks nothing",
       "; xfailing\r\n(NAUSEA)=N AO SH AX\r\n",
       {source},
       {"E pronounced-otherwise 2: the rule for (NAUSEA) compiles to N AO Z IY AX, not to the "
        "expected N AO SH AX | s1.exc:3 the rule"},
       "0 passed, 1 failed"},
      {"a rule of an object file",
       "(A)NODE=EY\r\n",
       {PlainObject(MedicalRules())},
       {"E pronounced-otherwise 1: the rule for (A)NODE compiles to AE, not to the expected EY | "
        "s1.exc:0 rule 1: (A)NODE=AE"},
       "0 passed, 1 failed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Tested tested = RunTest(row.expectations, row.sources);
    EXPECT_EQ(tested.findings, row.findings);
    EXPECT_EQ(tested.summary, row.summary);
  }
}

// Expectations made from a source hold; a pronunciation changed in the
// source fails exactly its own expectation.
TEST(CheckExpectations, OneChangedPronunciationFailsExactlyItsExpectation) {
  std::vector<std::string> rules = {"(ASTHMA)=AE Z M AX", "(CORPS)=K AO R", "(NAUSEA)=N AO Z IY AX",
                                    "(THYME)=T AY M", "ITI(S)=S"};
  std::string expectations;
  std::string source = "; medical\r\n";
  for (const std::string& rule : rules) {
    expectations += rule + "\r\n";
    source += rule + "\r\n";
  }
  // The unchanged source must pass first; otherwise a failure below could not be put down to the
  // change.
  EXPECT_EQ(RunTest(expectations, {source}).summary, "5 passed, 0 failed");
  for (std::size_t k = 0; k < rules.size(); ++k) {
    SCOPED_TRACE(rules[k]);
    std::vector<std::string> changed = rules;
    // Lengthens the pronunciation only. The pattern ends at the "=", so the rule is still found
    // and the finding is pronounced-otherwise, not no-rule: ITI(S)=S becomes ITI(S)=S IY.
    changed[k] += " IY";
    std::string changed_source = "; medical\r\n";
    for (const std::string& rule : changed) changed_source += rule + "\r\n";
    const Tested tested = RunTest(expectations, {changed_source});
    EXPECT_EQ(tested.summary, "4 passed, 1 failed");
    ASSERT_EQ(tested.findings.size(), 1u);
    // The expectations have no comment line, so rule k is on line k + 1 there, one less than in
    // the source.
    EXPECT_TRUE(
        tested.findings[0].starts_with("E pronounced-otherwise " + std::to_string(k + 1) + ":"))
        << tested.findings[0];
  }
}

TEST(ReadExpectations, SourcesNamedBeforeTheFirstExpectation) {
  const ExpectationFile file =
      ReadExpectations("t.ext",
                       "; held to the medical table\r\n;  Sources: medical.exc\tgeneral.exh \r\n"
                       "; sources: more.exc\r\n(A)=AE\r\n; sources: late.exc\r\n");
  // Names are gathered over several comments and split at blanks and tabs; the key may be in any
  // case, and the blank at the end makes no empty name. The comment after (A)=AE comes too late,
  // so late.exc is missing.
  EXPECT_EQ(file.sources, (std::vector<std::string>{"medical.exc", "general.exh", "more.exc"}));
  // The line of the first such comment, not of the last; the 0 below stands for none, as lines
  // count from 1.
  EXPECT_EQ(file.sources_line, 2u);
  EXPECT_EQ(ReadExpectations("t.ext", "(A)=AE\r\n").sources_line, 0u);
}

TEST(IsExpectationFileName, TheExtensionInAnyCase) {
  EXPECT_TRUE(IsExpectationFileName("medical.ext"));
  EXPECT_TRUE(IsExpectationFileName("dir/MEDICAL.EXT"));
  EXPECT_FALSE(IsExpectationFileName("medical.exc"));
  // A bare "ext" has no dot, so it is a name without an extension.
  EXPECT_FALSE(IsExpectationFileName("ext"));
}

}  // namespace
}  // namespace syllabra
