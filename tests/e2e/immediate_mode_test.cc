// Immediate mode: a "(" anywhere in the command tail makes the whole tail
// one rule, which is compiled and shown; no file is read or written.

#include <string>
#include <vector>

#include "support/expected_output.h"
#include "e2e/runner.h"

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
  return {
      // The rule language, one rule per row. A rule with single blanks is
      // given word by word, which every host joins into the same tail.
      Compiles("usage_example", {"(A)NODE=AE"}, "(A)NODEey;"),
      Compiles("lower_case_gives_the_same", {"(a)node=ae"}, "(A)NODEey;"),
      // As a POSIX shell user types it: one quoted argument holding blanks.
      Compiles("single_letters_pass_and_blanks_go", {"(PH)ONE=F OW N"}, "(PH)ONEeFhN;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("digit_passes", {"(A)B=EH1", "L", "OW"}, "(A)Beq1Lh;"),
      Compiles("sh_is_one_phoneme", {"(A)B=SH"}, "(A)Bed;"),
      Compiles("last_equals_is_the_separator", {"(A)B=C=AE"}, "(A)B=Cey;"),
      Compiles("equals_before_the_bracket", {"X=(A)=AE"}, "X=(A)ey;"),
      Compiles("empty_pronunciation", {"(A)B="}, "(A)Be;"),
      Compiles("empty_bracket", {"()="}, "()e;"),
      Compiles("two_blanks_become_one", {"(A)B=AA  AE"}, "(A)Bez y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("three_blanks_become_one", {"(A)B=AA   AE"}, "(A)Bez y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("four_blanks_become_two", {"(A)B=AA    AE"}, "(A)Bez  y;")
          .PosixOnly(kArgumentNeedsQuotes),
      Compiles("trailing_blank_remains", {"(A)B=AE "}, "(A)Bey ;").PosixOnly(kArgumentNeedsQuotes),
      Compiles("blank_after_separator_goes", {"(A)B=", "AE"}, "(A)Bey;"),
      Compiles("blank_before_separator_remains", {"(A)B", "=AE"}, "(A)B ey;"),
      Compiles("pairs_ending_in_x", {"(A)B=AX", "DX", "IX", "KX", "NX", "PX", "TX"},
               "(A)Beu<{>j`_;"),
      Compiles("ch_and_jh", {"(A)B=CH", "JH"}, "(A)Besk;"),
      Compiles("brackets_and_punctuation_pass_after_separator", {"(A)B=(1)!"}, "(A)Be(1)!;"),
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
      Compiles("commas_belong_to_the_rule", {"(A)B=AA,AE"}, "(A)Bez,y;"),
      Compiles("slash_and_dash_belong_to_the_rule", {"(A)B=1/2-3"}, "(A)Be1/2-3;"),
      Compiles("help_option_is_part_of_the_rule", {"(A)B=AE", "/H"}, "(A)Bey/H;"),
      Compiles("more_than_three_words", {"(A)B=F", "OW", "N", "S", "T"}, "(A)BeFhNST;"),

      // Malformed rules; the report shows the rule in the case it was typed.
      Rejects("close_before_open", {"A)(B=AE"}, "A)(B=AE"),
      Rejects("second_close", {"(A)B)=AE"}, "(A)B)=AE"),
      Rejects("second_open", {"(A)(B)=AE"}, "(A)(B)=AE"),
      Rejects("no_close", {"(A=AE"}, "(A=AE"),
      Rejects("no_equals_after_close", {"(A)B", "AE"}, "(A)B AE"),
      Rejects("unknown_pair", {"(A)B=TA"}, "(A)B=TA"),
      Rejects("unknown_pair_shown_as_typed", {"(a)b=ta"}, "(a)b=ta"),
      Rejects("lone_c", {"(A)B=C"}, "(A)B=C"),
      Rejects("lone_x", {"(A)B=X"}, "(A)B=X"),
      Rejects("lone_j", {"(A)B=J"}, "(A)B=J"),
      Rejects("q_before_capital_is_no_pair", {"(A)B=QU"}, "(A)B=QU"),
      Rejects("bracket_in_a_file_name", {"MEDICAL(1)"}, "MEDICAL(1)"),
      // The tail is the rule, so the option's C stands alone.
      Rejects("chain_option_is_part_of_the_rule", {"(A)NODE=AE", "/C"}, "(A)NODE=AE /C"),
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
