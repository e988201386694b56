// compile --test on a file of expectations and a source made of the input:
// its first byte b cuts the rest at b / 255 of its length into the two.
//
// For any two: a whole run answers 0, 1 or 2, writes nothing on standard
// output and creates no file, and every expectation is counted once as
// passed, failed or failed as expected. Expectations made of the source's
// own rules, one of each pattern, hold; with one rule's pronunciation
// lengthened, exactly its expectation fails.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compare/expectations.h"
#include "compare/table_version.h"
#include "driver/run_program.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

void CheckWholeRun(const std::string& expectations, const std::string& source) {
  FakePlatform fake;
  fake.SetArguments({"--test", "e.ext", "s.exc"});
  fake.AddFile("e.ext", expectations);
  fake.AddFile("s.exc", source);
  const int status = RunProgram(fake);
  FUZZ_CHECK(status == 0 || status == 1 || status == 2);
  FUZZ_CHECK(fake.console_bytes().empty());
  FUZZ_CHECK(fake.files_created().empty());
}

// With `as_source`, the source is read as one whatever its content.
TestOutcome Tested(const std::string& expectations, const std::string& source,
                   bool as_source = false) {
  const ExpectationFile file = ReadExpectations("e.ext", expectations);
  const std::vector<Version> sources = {as_source ? ReadSourceVersion("s.exc", source)
                                                  : ReadVersion("s.exc", source)};
  TestOutcome outcome = CheckExpectations(file, sources, TestWarnings());
  const TestTally& tally = outcome.tally;
  FUZZ_CHECK(tally.passed + tally.failed + tally.expected_failures ==
             static_cast<int>(file.expectations.rules.size()));
  FUZZ_CHECK(tally.errors == static_cast<int>(file.expectations.problems.size()));
  return outcome;
}

// The source's rules, one of each pattern, as expectations and as a source
// of their own; with the rule `lengthened` given a further phoneme.
std::string RulesOf(const Version& source, std::size_t lengthened = SIZE_MAX) {
  std::string text;
  for (std::size_t k = 0; k < source.rules.size(); ++k) {
    text += source.rules[k].written;
    if (k == lengthened) text += " IY";
    text += "\r\n";
  }
  return text;
}

void CheckMutations(const std::string& source_text) {
  const Version source = ReadVersion("s.exc", source_text);
  if (source.kind != VersionKind::kSource || !source.problems.empty()) return;
  std::set<std::string_view> patterns;
  for (const VersionRule& rule : source.rules) {
    // Two rules of one pattern that differ would fail an expectation made
    // of either; a long rule could outgrow the store.
    if (!patterns.insert(rule.Pattern()).second || rule.written.size() > 1000) return;
  }
  const std::string expectations = RulesOf(source);
  FUZZ_CHECK(Tested(expectations, expectations, true).tally.passed ==
             static_cast<int>(source.rules.size()));
  for (std::size_t k = 0; k < source.rules.size() && k < 4; ++k) {
    // The rule "C" has no pronunciation to lengthen.
    if (source.rules[k].compiled == "C;") continue;
    const TestOutcome outcome = Tested(expectations, RulesOf(source, k), true);
    FUZZ_CHECK(outcome.tally.failed == 1);
    FUZZ_CHECK(outcome.findings.size() == 1);
    FUZZ_CHECK(outcome.findings[0].line == k + 1);
  }
}

void Check(std::string_view input) {
  if (input.empty()) return;
  const std::string_view rest = input.substr(1);
  const std::size_t cut = static_cast<unsigned char>(input[0]) * rest.size() / 255;
  const std::string expectations(rest.substr(0, cut));
  const std::string source(rest.substr(cut));
  CheckWholeRun(expectations, source);
  Tested(expectations, source);
  CheckMutations(source);
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  syllabra::Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
