// Immediate mode: a "(" anywhere in the command tail makes the whole tail
// one rule, which is compiled and shown; no file is read or written.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

// A rule that compiles: the output is the banner, the heading and the text.
Case Compiles(std::string name, std::vector<std::string> args, std::string compiled) {
  return Case(std::move(name)).Args(std::move(args)).Stdout(ImmediateOutput(compiled)).Status(0);
}

// A malformed rule: the report names exception 1 and shows the tail as typed.
Case Rejects(std::string name, std::vector<std::string> args, std::string shown) {
  return Case(std::move(name))
      .Args(std::move(args))
      .Stdout(Banner() + std::string(kImmediateHeading) + SyntaxReport(1, shown))
      .Status(1);
}

std::vector<Case> Rows() {
  // The rule language itself stands in the compiler's tests and the
  // choice of the mode in the driver's; here is how the host's arguments
  // become the rule.
  return {
      Compiles("usage_example", {"(A)NODE=AE"}, "(A)NODEey;"),
      // As a POSIX shell user types it: one quoted argument holding blanks,
      // which reach the rule as they are.
      Compiles("single_letters_pass_and_blanks_go", {"(PH)ONE=F OW N"}, "(PH)ONEeFhN;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("two_blanks_become_one", {"(A)B=AA  AE"}, "(A)Bez y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("three_blanks_become_one", {"(A)B=AA   AE"}, "(A)Bez y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("four_blanks_become_two", {"(A)B=AA    AE"}, "(A)Bez  y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("trailing_blank_remains", {"(A)B=AE "}, "(A)Bey ;").PosixOnly(kArgumentNeedsQuotes),
      Compiles("byte_above_127_in_the_bracket", {"(\xE9)=AE"}, "(\xE9)ey;")
          .PosixOnly(kByteAbove127),
      Compiles("tab_passes_through", {"(A)B=\tAE"}, "(A)Be\ty;").PosixOnly(kArgumentNeedsQuotes),

      // The command tail: the arguments joined with one blank, leading
      // blanks and tabs removed, nothing split and no option applied.
      Compiles("arguments_joined_with_one_blank", {"(PH)ONE=F", "OW", "N"}, "(PH)ONEeFhN;"),
      Compiles("joined_blank_adds_to_a_blank", {"(A)B=AA", " AE"}, "(A)Bez y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("leading_blanks_and_tabs_removed", {" \t (A)NODE=AE"}, "(A)NODEey;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("empty_first_argument", {"", "(A)NODE=AE"}, "(A)NODEey;")
          .PosixOnly(kArgumentNeedsQuotes),

      // Malformed rules; the report shows the tail in the case it was typed.
      Rejects("chain_option_is_part_of_the_rule", {"(a)node=ae", "/C"}, "(a)node=ae /C"),
      Rejects("report_shows_the_tail_less_leading_blanks", {"  (A)B=TA  "}, "(A)B=TA  ")
          .PosixOnly(kArgumentNeedsQuotes),
  };
}

class ImmediateModeTest : public CaseTest {};
TEST_P(ImmediateModeTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ImmediateModeTest, ::testing::ValuesIn(Rows()), CaseTestName);

TEST(ImmediateMode, RuleTooLongForTheTextStoreIsFatalError14) {
  // 100 KB: the tail alone does not fit in the 32,768-byte store. The
  // report of error 14 has no text and no line end.
  const std::string rule = "(" + std::string(100 * 1024 - 6, 'A') + ")B=AE";
  ASSERT_EQ(rule.size(), 100u * 1024u);
  ExpectCase(Case("rule_of_100_kb")
                 .Args({rule})
                 .Stdout(Banner() + std::string(kImmediateHeading) + FatalReport(14))
                 .Status(2)
                 .PosixOnly("a Windows command line holds at most 32,767 characters"));
}

}  // namespace
}  // namespace syllabra::e2e
