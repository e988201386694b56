// File mode's command line: how the tail is cut into at most three
// arguments, which of them are options, the usage text and the exit status
// of each way a run can end there.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

const std::string kTooMany = UserErrorReport("Too many options specified.");
const std::string kNoNames = "Must specify filename(s) with options.\r\n";

Tree MedicalIn(const std::string& name) { return {{name, File(MedicalSource())}}; }

// A run that ends before any file is looked at.
Case EndsEarly(std::string name, std::vector<std::string> args, std::string after_banner,
               int status) {
  return Case(std::move(name)).Args(std::move(args)).Stdout(Banner() + after_banner).Status(status);
}

// A run that compiles MEDICAL.EXC, without a prompt, into `object` (a name
// in capitals, so shown as it is spelled) holding `bytes`.
Case CompilesMedical(std::string name, std::vector<std::string> args, std::string object,
                     std::string bytes) {
  const Tree source = MedicalIn("MEDICAL.EXC");
  return Case(std::move(name))
      .Args(std::move(args))
      .Files(source)
      .Stdout(Banner() + MedicalReport("MEDICAL.EXC", object))
      .Status(0)
      .FilesAfter(With(source, {{object, File(std::move(bytes))}}));
}

std::vector<Case> OptionRows() {
  // Which option ends the run how stands in the driver's table; here each
  // way a run ends among the options, with the text spelled out.
  const auto rules = MedicalRules();
  return {
      EndsEarly("autoload_alone", {"/A"}, kNoNames, 2),
      EndsEarly("help", {"/H"}, UsageText(), 0),
      // --help adds the modes beyond the usage text's two.
      EndsEarly("gnu_help", {"--help"}, GnuHelpText(), 0),
      EndsEarly("gnu_version", {"--version"}, "", 0),
      // A path of the host that begins with "/" is no option, also here:
      // it is ignored, with a warning.
      CompilesMedical("absolute_path_in_position_3_is_no_option", {"MEDICAL", "OUT", "/C/x"},
                      "OUT.EXS", PlainObject(rules))
          .Stderr("compile: warning: argument 3 '/C/x' is not an option and is ignored; a file "
                  "name that holds blanks or commas can be typed at the prompt\n")
          .PosixOnly(kAbsolutePosixPath),
      // An option in position 1 is still the source name: /C.EXC, in the
      // root directory, where no such file is.
      EndsEarly("option_as_source_name", {"/C", "MEDICAL"},
                FatalReport(53, "Source file not found."), 2),
      // "/" separates nothing: MEDICAL/C is a name, here a file in MEDICAL.
      Case("slash_inside_a_name_is_no_option")
          .Args({"MEDICAL/C"})
          .Files(MedicalIn("MEDICAL/C.EXC"))
          .Stdout(Banner() + ObjectPromptAnswered("MEDICAL/C.EXS") +
                  MedicalReport("MEDICAL/C.EXC", "MEDICAL/C.EXS"))
          .Status(0)
          .FilesAfter(
              With(MedicalIn("MEDICAL/C.EXC"), {{"MEDICAL/C.EXS", File(PlainObject(rules))}})),
  };
}

class OptionsTest : public CaseTest {};
TEST_P(OptionsTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, OptionsTest, ::testing::ValuesIn(OptionRows()), CaseTestName);

std::vector<Case> SplittingRows() {
  const auto rules = MedicalRules();
  const std::string no_source =
      std::string(kSourcePromptAnswered) + UserErrorReport("Source file must be specified.");
  return {
      Case("no_arguments_prompts_for_the_source").Stdout(Banner() + no_source).Status(2),
      Case("blanks_and_tabs_only")
          .Args({" \t ", "\t"})
          .Stdout(Banner() + no_source)
          .Status(2)
          .PosixOnly(kArgumentNeedsQuotes),
      CompilesMedical("comma", {"MEDICAL,OUT"}, "OUT.EXS", PlainObject(rules)),
      CompilesMedical("run_of_separators", {"MEDICAL", ",,", "OUT"}, "OUT.EXS", PlainObject(rules)),
      CompilesMedical("leading_blanks", {"  MEDICAL OUT"}, "OUT.EXS", PlainObject(rules))
          .PosixOnly(kArgumentNeedsQuotes),
      CompilesMedical("tabs", {"MEDICAL\tOUT\t/A"}, "OUT.EXA", AutoloadObject(rules))
          .PosixOnly(kArgumentNeedsQuotes),
      CompilesMedical("trailing_comma_is_no_argument", {"MEDICAL", "OUT", "/A,"}, "OUT.EXA",
                      AutoloadObject(rules)),
      CompilesMedical("separator_as_fourth_argument", {"MEDICAL", "OUT", "/A", ","}, "OUT.EXA",
                      AutoloadObject(rules)),
      // Names keep their case; the report shows them upper-cased.
      Case("case_kept")
          .Args({"medical.exc", "out", "/a "})
          .Files(MedicalIn("medical.exc"))
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "OUT.EXA"))
          .Status(0)
          .FilesAfter(With(MedicalIn("medical.exc"), {{"out.EXA", File(AutoloadObject(rules))}}))
          .PosixOnly(kArgumentNeedsQuotes),
      // Quotes are ordinary characters.
      Case("quotes_are_part_of_the_name")
          .Args({"\"MEDICAL\"", "OUT"})
          .Files(MedicalIn("\"MEDICAL\".EXC"))
          .Stdout(Banner() + MedicalReport("\"MEDICAL\".EXC", "OUT.EXS"))
          .Status(0)
          .FilesAfter(With(MedicalIn("\"MEDICAL\".EXC"), {{"OUT.EXS", File(PlainObject(rules))}}))
          .PosixOnly("Wine passes a quote in an argument on as \\\""),
      // A fourth argument ends the run before any option is applied.
      EndsEarly("four_arguments", {"A", "B", "C", "D"}, kTooMany, 2),
      // On Windows the quotes around the argument stay in the tail, and the
      // words are four all the same.
      EndsEarly("four_words_in_one_argument", {"A B C D"}, kTooMany, 2),
      EndsEarly("four_words_with_commas", {"MEDICAL,OUT,/C,X"}, kTooMany, 2),
      EndsEarly("fourth_argument_is_help", {"MEDICAL", "OUT", "/A", "/H"}, kTooMany, 2),
      EndsEarly("fourth_argument_is_version", {"MEDICAL", "OUT", "/A", "--version"}, kTooMany, 2),
  };
}

class SplittingTest : public CaseTest {};
TEST_P(SplittingTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, SplittingTest, ::testing::ValuesIn(SplittingRows()), CaseTestName);

// --quiet as the first argument: nothing on standard output, whatever the
// run's end; the diagnostics and the statuses as without it; no prompt.
std::vector<Case> QuietRows() {
  const auto rules = MedicalRules();
  const Tree medical = MedicalIn("MEDICAL.EXC");
  const Tree typo = {{"MEDICAL.EXC", File("(A)NODE=AE\r\n(EIGHT)=EY TA\r\n")}};
  const std::string no_source =
      "compile: error: no source file name: --quiet asks for none at a prompt\n";
  return {
      Case("quiet_compile")
          .Args({"--quiet", "MEDICAL", "OUT"})
          .Files(medical)
          .Stderr("")
          .Status(0)
          .FilesAfter(With(medical, {{"OUT.EXS", File(PlainObject(rules))}})),
      Case("quiet_compile_with_an_option")
          .Args({"--quiet", "MEDICAL", "OUT", "/C"})
          .Files(medical)
          .Stderr("")
          .Status(0)
          .FilesAfter(With(medical, {{"OUT.EXH", File(ChainedObject(rules))}})),
      // The flag is the tail's first argument as the splitting cuts it.
      Case("quiet_before_a_comma")
          .Args({"--quiet,MEDICAL,OUT"})
          .Files(medical)
          .Stderr("")
          .Status(0)
          .FilesAfter(With(medical, {{"OUT.EXS", File(PlainObject(rules))}})),
      Case("quiet_syntax_error")
          .Args({"--quiet", "MEDICAL", "OUT"})
          .Files(typo)
          .Stderr("MEDICAL.EXC:2:12: error: \"TA\" is not a phoneme name\n(EIGHT)=EY TA\n"
                  "           ^\n           T A\nMEDICAL.EXC:2:12: note: two letters written "
                  "together are read as one phoneme name; write \"T A\"\n")
          .Status(1),
      Case("quiet_missing_source_file")
          .Args({"--quiet", "NOSUCH", "OUT"})
          .Stderr("compile: error: cannot open source file 'NOSUCH.EXC': " +
                  Words("No such file or directory", "File not found") + "\n")
          .Status(2),
      // A missing name is an error, also with an answer waiting.
      Case("quiet_without_names_asks_nothing")
          .Args({"--quiet"})
          .Stdin("MEDICAL\n")
          .Files(medical)
          .Stderr(no_source)
          .Status(2),
      Case("quiet_without_the_object_name_asks_nothing")
          .Args({"--quiet", "MEDICAL", "/C"})
          .Stdin("OUT\n")
          .Files(medical)
          .Stderr("compile: error: no object file name (argument 2): --quiet asks for none at a "
                  "prompt\n")
          .Status(2),
      Case("quiet_option_without_a_name")
          .Args({"--quiet", "/A"})
          .Stderr("compile: error: option '/A' given without a source file name\n")
          .Status(2),
      // File mode's flag: a tail that holds a "(" is one rule, the flag and
      // all, as without it.
      Case("quiet_before_a_rule_is_part_of_it")
          .Args({"--quiet", "(A)NODE=AE"})
          .Stdout(ImmediateOutput("--QUIET (A)NODEey;"))
          .Status(0),
      // Anywhere but first it is the invalid option it always was.
      EndsEarly("quiet_not_first", {"MEDICAL", "OUT", "--quiet"},
                UserErrorReport("Invalid option in command line."), 2)
          .Stderr("compile: error: invalid option '--quiet' (argument 3); the options are /A, "
                  "/C, /H and /?\n"),
  };
}

class QuietTest : public CaseTest {};
TEST_P(QuietTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, QuietTest, ::testing::ValuesIn(QuietRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
