// A version of a table read as the comparison sees it: a source or an
// object file told apart by content, each rule by what it compiles to.
#include "compare/table_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_output.h"

namespace syllabra {
namespace {

// A version as one line: its kind and framing, then each rule's place,
// compiled text and readable form, then each problem.
std::vector<std::string> Summary(const Version& version) {
  // The text is picked by the enum's integer value, so this order must match the order of
  // VersionKind.
  const char* kinds[] = {"empty", "source", "object"};
  std::string head = kinds[static_cast<int>(version.kind)];
  // Framing and the 18G mark are told for objects only, so a source's head line is its kind alone.
  if (version.kind == VersionKind::kObject) {
    head += version.layout.chain_mode ? " chained" : "";
    head += version.layout.autoload_mode ? " autoload" : "";
    head += version.foreign_record ? " 18G" : "";
  }
  std::vector<std::string> lines = {head};
  for (const VersionRule& rule : version.rules) {
    lines.push_back("#" + std::to_string(rule.number) + " line " + std::to_string(rule.line) +
                    " offset " + std::to_string(rule.offset) + ": " + rule.compiled + " " +
                    rule.readable + (rule.foreign ? " foreign" : ""));
  }
  for (const Finding& problem : version.problems) {
    lines.push_back("problem " + problem.code + " line " + std::to_string(problem.line) + ": " +
                    problem.message);
  }
  return lines;
}

TEST(ReadVersion, TellsSourcesFromObjectsByContentAndReadsEachRule) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> medical = MedicalRules();
  const Row rows[] = {
      {"nothing", "", {"empty"}},
      {"a source, case and spacing as written",
       "; c\r\n\r\n(a)node=ae\r\n(PH)ONE=F  OW N\n",
       {"source", "#1 line 3 offset 0: (A)NODEey; (A)NODE=AE",
        "#2 line 4 offset 0: (PH)ONEeF hN; (PH)ONE=F  OW N"}},
      {"a source whose rules do not all compile",
       "(A)B=TA\r\n(C)=K\r\n",
       {"source", "#1 line 2 offset 0: (C)eK; (C)=K",
        "problem unknown-phoneme line 1: \"TA\" is not a phoneme name"}},
      {"the single rule C", "; c\nc\n", {"source", "#1 line 2 offset 0: C; C"}},
      {"a plain object",
       PlainObject(medical),
       {"object", "#1 line 0 offset 0: (A)NODEey; (A)NODE=AE",
        "#2 line 0 offset 11: (PH)ONEeFhN; (PH)ONE=F OW N"}},
      {"a chained object",
       ChainedObject({"(A)Bey;"}),
       {"object chained", "#1 line 0 offset 0: (A)Bey; (A)B=AE"}},
      {"an autoload object with foreign characters",
       AutoloadObject({"(\xe9)ey;"}, true),
       {"object autoload 18G", "#1 line 0 offset 10: (\xe9)ey; (\xe9)=AE foreign"}},
      {"an object that compile did not write",
       PlainObject({"(A)Bef;"}),
       {"object", "problem object-file line 0: offset 5: byte 102 ('f') is no phoneme code"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Summary(ReadVersion("t", row.bytes)), row.expected);
  }
}

TEST(VersionRule, PartsOfTheRule) {
  struct Row {
    std::string source;
    std::string pattern, codes, readable_pattern, pronunciation;
  };
  // The split is at the last "=", so "(A)B=C=AE" keeps "=C" in its pattern. The codes leave out
  // the closing ";". The single "C" has no separator, so its whole compiled text, ";" included, is
  // the pattern.
  const Row rows[] = {
      {"(A)B=C=AE", "(A)B=C", "y", "(A)B=C", "AE"},
      {"(A)B=", "(A)B", "", "(A)B", "nothing"},
      {"C", "C;", "", "C", "nothing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    const Version version = ReadSourceVersion("t", row.source);
    // An ASSERT leaves the test at once, which keeps rules[0] below from reading an empty vector.
    ASSERT_EQ(version.rules.size(), 1u);
    const VersionRule& rule = version.rules[0];
    EXPECT_EQ(rule.Pattern(), row.pattern);
    EXPECT_EQ(rule.Codes(), row.codes);
    EXPECT_EQ(rule.ReadablePattern(), row.readable_pattern);
    EXPECT_EQ(rule.PronunciationShown(), row.pronunciation);
  }
}

}  // namespace
}  // namespace syllabra
