#ifndef COMPILE_COMPARE_EXPECTATIONS_H_
#define COMPILE_COMPARE_EXPECTATIONS_H_

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "compare/table_version.h"

namespace syllabra {

// A file of expectations: each line a rule, "(ASTHMA)=AE Z M AX", that
// says which codes the sources' rule for that pattern must compile to;
// lines beginning with ";" are comments, as in a source. Two comments
// mean more:
//   ; sources: medical.exc general.exc   the sources to check, by names
//                                         relative to the file's folder,
//                                         before the first expectation
//   ; xfail                               the next expectation is known to
//                                         fail (with any words after it)
struct ExpectationFile {
  // Its expectations, each read and compiled as a source's rule is, and
  // those that do not compile as problems.
  Version expectations;
  std::vector<std::size_t> expected_failures;  // the lines marked, in order
  std::vector<std::string> sources;
  std::size_t sources_line = 0;  // of the first "; sources:" comment; 0 for none

  bool ExpectedToFail(const VersionRule& expectation) const;
};

// The file name ending of an expectation file, in any case: "EX" as the
// synthesizer's own files have it, and "T" for test, a letter none of
// them takes.
inline constexpr std::string_view kExpectationExtension = ".EXT";
bool IsExpectationFileName(std::string_view name);

ExpectationFile ReadExpectations(std::string name, std::string_view bytes);

// The kinds of warning of a test, named as gcc names its own.
enum class TestWarning { kDuplicateExpectation, kSeveralRules };
inline constexpr std::array<std::string_view, 2> kTestWarningNames = {"duplicate-expectation",
                                                                      "several-rules"};
struct TestWarnings {
  std::array<bool, kTestWarningNames.size()> on = {true, true};
  bool Given(TestWarning kind) const { return on.at(static_cast<std::size_t>(kind)); }
};

// What a test found, by expectation.
struct TestTally {
  int passed = 0;
  int failed = 0;             // the rule differs or is missing; or a marked one held
  int expected_failures = 0;  // marked, and did not hold
  int errors = 0;             // expectations that do not compile
  int warnings = 0;
};

struct TestOutcome {
  // The findings in the expectation file, in line order; their notes name
  // the sources' rules.
  std::vector<Finding> findings;
  TestTally tally;
};

// The findings of the file itself: each expectation that does not compile,
// and a pattern given a second expectation.
TestOutcome CheckExpectationFile(const ExpectationFile& file, const TestWarnings& warnings);

// The same, and each expectation compared with the rules of `sources`
// whose pattern compiles alike: it holds when there is such a rule and
// every such rule compiles to the expectation's codes. This says what the
// compiler makes of the rules, not how the synthesizer speaks a word.
TestOutcome CheckExpectations(const ExpectationFile& file, std::span<const Version> sources,
                              const TestWarnings& warnings);

// "4 passed, 2 failed", and the other counts that are not 0.
std::string TestSummary(const TestTally& tally);

}  // namespace syllabra

#endif  // COMPILE_COMPARE_EXPECTATIONS_H_
