// The compile run's report: the heading, one progress field per rule, the
// memory total and the object name; and a malformed rule, which ends the
// run before the object file is touched.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

const std::string kOldObject = "an object file from an earlier run\r";

// A run over in.exc, with the arguments after the source name.
Case Compiles(std::string name, std::vector<std::string> more_args, std::string source,
              std::string report, std::string object_file, std::string object_bytes) {
  std::vector<std::string> args = {"in.exc"};
  args.insert(args.end(), more_args.begin(), more_args.end());
  const Tree before = {{"in.exc", File(std::move(source))}};
  return Case(std::move(name))
      .Args(std::move(args))
      .Files(before)
      .Stdout(Banner() + report)
      .Status(0)
      .FilesAfter(With(before, {{object_file, File(std::move(object_bytes))}}));
}

std::vector<Case> ReportRows() {
  const std::string node = "(A)NODE=AE\r\n";  // (A)NODEey; adds 8
  const std::string sh = "(B)=SH\r\n";        // (B)ed; adds 4
  const std::vector<std::string> seven = {"(A)NODEey;", "(B)ed;", "(B)ed;", "(B)ed;",
                                          "(B)ed;",     "(B)ed;", "(B)ed;"};
  return {
      Compiles("no_rules", {"out.exs"}, ";nothing but a comment\r\n",
               "\r\nCompiling IN.EXC...\r\n"
               "\r\n"
               "    Total RAM used: 0 bytes.\r\n"
               "    Writing object file to OUT.EXS.\r\n",
               "out.exs", PlainObject({})),
      Compiles("one_rule", {"out.exs"}, node,
               "\r\nCompiling IN.EXC...\r\n"
               "    100% complete.\r\n"
               "    Total RAM used: 8 bytes.\r\n"
               "    Writing object file to OUT.EXS.\r\n",
               "out.exs", PlainObject({"(A)NODEey;"})),
      Compiles("two_rules_of_the_worked_example", {"out.exs"}, MedicalSource(),
               "\r\nCompiling IN.EXC...\r\n"
               "     50% complete.    100% complete.\r\n"
               "    Total RAM used: 18 bytes.\r\n"
               "    Writing object file to OUT.EXS.\r\n",
               "out.exs", Bytes({40, 65, 41, 78, 79, 68,  69, 101, 121, 59, 13, 40, 80,
                                 72, 41, 79, 78, 69, 101, 70, 104, 78,  59, 13, 28, 0})),
      Compiles("three_rules", {"out.exs"}, node + sh + sh,
               Report({"IN.EXC", ProgressLines({33, 66, 100}), 16, "OUT.EXS"}), "out.exs",
               PlainObject({"(A)NODEey;", "(B)ed;", "(B)ed;"})),
      Compiles("seven_rules", {"out.exs"}, node + sh + sh + sh + sh + sh + sh,
               Report({"IN.EXC", ProgressLines({14, 28, 42, 57, 71, 85, 100}), 32, "OUT.EXS"}),
               "out.exs", PlainObject(seven)),
      // The single letter C is not translated and counts whole.
      Compiles("rule_c_adds_2", {"out.exs"}, "C\r\nc\r\n" + node,
               Report({"IN.EXC", ProgressLines({33, 66, 100}), 12, "OUT.EXS"}), "out.exs",
               Bytes({67, 59, 13, 67, 59, 13}) + RuleRecords({"(A)NODEey;"}) + Bytes({28, 0})),
      // Names are shown upper-cased and used as spelled.
      Compiles("names_shown_upper_cased", {"Out.Obj"}, node,
               Report({"IN.EXC", ProgressLines({100}), 8, "OUT.OBJ"}), "Out.Obj",
               PlainObject({"(A)NODEey;"})),

  };
}

class CompileReportTest : public CaseTest {};
TEST_P(CompileReportTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, CompileReportTest, ::testing::ValuesIn(ReportRows()), CaseTestName);

TEST(CompileReport, ProgressOf150RulesRisesByWholePercents) {
  std::string source;
  for (int i = 0; i < 150; ++i) source += "(B)=SH\r\n";  // (B)ed; adds 4
  const Outcome outcome =
      RunCase(Case("150_rules").Args({"in.exc", "out.exs"}).Files({{"in.exc", File(source)}}));
  EXPECT_EQ(outcome.stdout_bytes,
            Banner() + Report({"IN.EXC", ProgressLinesFor(150), 150 * 4, "OUT.EXS"}));
  // The first five fields, spelled out: 0, 1, 2, 2 and 3.
  const std::size_t first_field = (Banner() + "\r\nCompiling IN.EXC...\r\n").size();
  EXPECT_EQ(outcome.stdout_bytes.substr(first_field, 5 * 18),
            "      0% complete.      1% complete.      2% complete."
            "      2% complete.      3% complete.");
  EXPECT_EQ(outcome.status, 0);
}

// A malformed rule: the report follows the progress of the rules before it,
// the status is 1 and the object file is left as it was.
Case Rejects(std::string name, std::string source, std::string progress, int number,
             std::string rule) {
  return Case(std::move(name))
      .Args({"in.exc", "out.exs"})
      .Files({{"in.exc", File(std::move(source))}, {"out.exs", File(kOldObject)}})
      .Stdout(Banner() + "\r\nCompiling IN.EXC...\r\n" + progress + SyntaxReport(number, rule))
      .Status(1);
}

std::vector<Case> SyntaxRows() {
  const std::string node = "(A)NODE=AE\r\n";
  const std::string sh = "(B)=SH\r\n";
  return {
      // Comments and empty lines are not counted: the third stored rule is #3.
      Rejects("third_stored_rule",
              ";first\r\n" + node + "\r\n;second\r\n" + sh + "\r\n(A)B=TA\r\n(C)=OW\r\n",
              ProgressLines({25, 50}), 3, "(A)B=TA"),
      Rejects("first_rule", "(a)b=ta\r\n" + node, "", 1, "(a)b=ta"),
      Rejects("last_of_seven", node + sh + sh + sh + sh + sh + "(A)B=X\r\n",
              ProgressLines({14, 28, 42, 57, 71, 85}), 7, "(A)B=X"),
      // Lines that are rules although they look otherwise.
      Rejects("blank_then_semicolon", " ;x\r\n", "", 1, " ;x"),
      Rejects("blanks_only", "   \r\n", "", 1, "   "),
      Rejects("tab_only", "\t\r\n", "", 1, "\t"),
      Rejects("semicolon_and_lone_x_belong_to_the_rule", "(A)B=AE ;x\r\n", "", 1, "(A)B=AE ;x"),
      Rejects("close_before_open", "A)B=AE\r\n", "", 1, "A)B=AE"),
      Rejects("c_with_a_blank", node + "C \r\n", ProgressLines({50}), 2, "C "),
      // Redirected, the rule's control characters reach the output as they are.
      Rejects("control_characters_of_a_rule_kept_when_redirected", "(A)B=TA\x1b]0;x\x07\x9b\r\n",
              "", 1, "(A)B=TA\x1b]0;x\x07\x9b"),
      Rejects("rule_after_ctrl_z_is_never_read", node + "(A)B=TA\x1a(A)B=SH\r\n",
              ProgressLines({50}), 2, "(A)B=TA"),
  };
}

class CompileSyntaxErrorTest : public CaseTest {};
TEST_P(CompileSyntaxErrorTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, CompileSyntaxErrorTest, ::testing::ValuesIn(SyntaxRows()),
                         CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
