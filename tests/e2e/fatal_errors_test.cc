// Fatal error reports of a whole run, and where the report goes when
// standard output itself fails.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

Tree Medical() { return {{"medical.exc", File(MedicalSource())}}; }

std::vector<Case> ReportRows() {
  const std::string not_found = "Source file not found.";
  return {
      Case("missing_source")
          .Args({"missing", "out"})
          .Files(Medical())
          .Stdout(Banner() + FatalReport(53, not_found))
          .Status(2),
      Case("missing_source_answered_at_the_prompt")
          .Stdin("missing\n\n")
          .Files(Medical())
          .Stdout(Banner() + std::string(kSourcePromptAnswered) +
                  ObjectPromptAnswered("MISSING.EXS") + FatalReport(53, not_found))
          .Status(2),
      Case("source_in_missing_directory")
          .Args({"nodir/medical", "out"})
          .Files(Medical())
          .Stdout(Banner() + FatalReport(76, not_found))
          .Status(2),
      Case("source_below_a_file")
          .Args({"medical.exc/medical", "out"})
          .Files(Medical())
          .Stdout(Banner() + FatalReport(76, not_found))
          .Status(2),
      Case("source_is_a_dangling_symlink")
          .Args({"medical", "out"})
          .Files({{"medical.exc", Symlink("gone.exc")}})
          .Stdout(Banner() + FatalReport(53, not_found))
          .Status(2),
      Case("invalid_option_report")
          .Args({"medical", "out", "/Q"})
          .Files(Medical())
          .Stdout(Banner() + "\r\n\a ** Fatal error 127: Invalid option in command line.\r\n"
                             "\r\n"
                             "Type COMPILE /? or COMPILE /H for help\r\n")
          .Status(2),
      Case("too_many_options_report")
          .Args({"medical", "out", "/A", "/C"})
          .Files(Medical())
          .Stdout(Banner() + "\r\n\a ** Fatal error 127: Too many options specified.\r\n"
                             "\r\n"
                             "Type COMPILE /? or COMPILE /H for help\r\n")
          .Status(2),
      Case("source_must_be_specified_report")
          .Stdin("\n")
          .Stdout(Banner() + "Source file [.EXC]: \r\n" +
                  "\r\n\a ** Fatal error 127: Source file must be specified.\r\n"
                  "\r\n"
                  "Type COMPILE /? or COMPILE /H for help\r\n")
          .Status(2),
      // Error 14 has no text: the report ends with ": " and no line end.
      Case("store_exhausted_report")
          .Args({"medical", "out"})
          .Files({{"medical.exc", File(std::string(33000, 'A'))}})
          .Stdout(Banner() + "\r\n\a ** Fatal error 14: ")
          .Status(2),
  };
}

class FatalReportTest : public CaseTest {};
TEST_P(FatalReportTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, FatalReportTest, ::testing::ValuesIn(ReportRows()), CaseTestName);

std::string OutputFailure() {
  return FatalReport(61, "Disk full.") + "compile: error: writing to standard output: " +
         Words("No space left on device", "Disk full") + "\n";
}

// Standard output on /dev/full: the first write fails, the run ends there,
// and the report of that failure and its diagnostic go to standard error,
// after the report and diagnostic of the run's own reason to end when it had
// one.
Case OutputFails(std::string name, std::vector<std::string> args, const Tree& files,
                 std::string stdin_bytes = {}) {
  return Case(std::move(name))
      .Args(std::move(args))
      .Stdin(std::move(stdin_bytes))
      .Files(files)
      .Stdout("")
      .Status(2)
      .Stderr(OutputFailure())
      .StdoutToDevFull();
}

std::vector<Case> FailingOutputRows() {
  const Tree with_old_object = With(Medical(), {{"out.EXS", File("old object\r")}});
  return {
      OutputFails("immediate_mode", {"(A)NODE=AE"}, {}),
      // A run that ends for a reason of its own before anything reached
      // standard output gives the report of that reason on standard error,
      // then the report of the failing output.
      OutputFails("immediate_mode_syntax_error", {"(A)B=TA"}, {})
          .Stderr("\r\nINVALID SYNTAX\r\n\aException #1:  (A)B=TA\r\n"
                  "<command line>:1:6: error: \"TA\" is not a phoneme name\n"
                  "(A)B=TA\n"
                  "     ^\n"
                  "     T A\n"
                  "<command line>:1:6: note: two letters written together are read as one "
                  "phoneme name; write \"T A\"\n" +
                  OutputFailure()),
      OutputFails("usage_text", {"/H"}, {}),
      OutputFails("version", {"--version"}, {}),
      OutputFails("invalid_option", {"/X"}, {})
          .Stderr("\r\n\a ** Fatal error 127: Invalid option in command line.\r\n"
                  "\r\n"
                  "Type COMPILE /? or COMPILE /H for help\r\n"
                  "compile: error: invalid option '/X' (argument 1); the options are /A, /C, /H "
                  "and /?\n" +
                  OutputFailure()),
      // The message is held back, so the diagnostic comes first.
      OutputFails("option_without_names", {"/A"}, {})
          .Stderr("compile: error: option '/A' given without a source file name\n" +
                  OutputFailure()),
      OutputFails("prompt", {}, Medical(), "medical\n\n"),
      OutputFails("missing_source", {"missing", "out"}, {})
          .Stderr(FatalReport(53, "Source file not found.") +
                  "compile: error: cannot open source file 'missing.EXC': " +
                  Words("No such file or directory", "File not found") + "\n" + OutputFailure()),
      // The run ends before the object file is touched.
      OutputFails("compile_run_writes_no_object", {"medical", "out"}, Medical()),
      OutputFails("compile_run_keeps_the_old_object", {"medical", "out"}, with_old_object),
  };
}

class FailingOutputTest : public CaseTest {};
TEST_P(FailingOutputTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, FailingOutputTest, ::testing::ValuesIn(FailingOutputRows()),
                         CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
