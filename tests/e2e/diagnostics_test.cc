// The diagnostic on standard error, one row for each kind: where and why a
// run failed, in the GNU format, while standard output keeps its bytes.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

// Runs the program on input that makes it fail and checks what it then writes and which status it
// returns. DiagnosticRows builds the table of cases, GoogleTest hands them one at a time to a
// single test body, and that body passes them to ExpectCase. For a bad rule, the expected standard
// output is joined in printing order: banner, compile heading, progress of the rules before the
// bad one, syntax report. The heading helper inserts its name unchanged, so callers pass it
// already upper-cased, with an empty progress text when the first rule is the bad one.
std::string Compiling(const std::string& shown_name, const std::string& progress) {
  return "\r\nCompiling " + shown_name + "...\r\n" + progress;
}

// Nothing is put between the copies, so the line has to bring its own line end, and a count of
// zero or less gives an empty string. The rows use it to build sources that run past a limit: 2002
// rules where 2001 are allowed, and 300 lines where the 248th already fails.
std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The text starts at "note:" and ends its own line, so a row has to put the position in front, as
// in "medical.exc:4:12: ". It belongs to "TA", which can be split into T and A; the row with "XA"
// expects neither this note nor a line with the names split.
const std::string kTwoLetters =
    "note: two letters written together are read as one phoneme name; write \"T A\"\n";

// A status of 1 stands for a rule with a syntax error, and 2 for a run ended by a limit, a file,
// an option or a missing name. Words takes the POSIX wording of a system error first and the
// Windows wording second, so a new row that quotes the system needs both.
std::vector<Case> DiagnosticRows() {
  // A source without errors, for rows whose failure lies elsewhere. With a bad object name the
  // full compile report still comes before the fatal report, because the object file is opened
  // last. With a bad option or a fourth argument the fatal report follows the banner directly.
  const Tree medical = {{"medical.exc", File(MedicalSource())}};
  // Line 4 is the second rule: the comment and the empty line count.
  const std::string eight = "(EIGHT)=EY TA";
  const Tree typo = {
      {"medical.exc", File(";medical words\r\n\r\n(A)NODE=AE\r\n" + eight + "\r\n")}};
  // Every line end counts one line: CR alone, LF alone, CR LF.
  const Tree line_ends = {{"ends.exc", File("(A)B=AE\r(A)B=AE\n\r\n(A)B=XA\r\n")}};
  return {
      Case("rule_in_a_source")
          .Args({"medical.exc", "out"})
          .Files(typo)
          .Stdout(Banner() + Compiling("MEDICAL.EXC", ProgressLines({50})) + SyntaxReport(2, eight))
          .Stderr("medical.exc:4:12: error: \"TA\" is not a phoneme name\n" + eight +
                  "\n           ^\n           T A\nmedical.exc:4:12: " + kTwoLetters)
          .Status(1),
      Case("rule_line_counts_every_line_end")
          .Args({"ends.exc", "out"})
          .Files(line_ends)
          .Stdout(Banner() + Compiling("ENDS.EXC", ProgressLines({33, 66})) +
                  SyntaxReport(3, "(A)B=XA"))
          .Stderr("ends.exc:4:6: error: \"XA\" is not a phoneme name\n(A)B=XA\n     ^\n")
          .Status(1),
      // The path as opened: relative stays relative.
      Case("rule_in_a_subdirectory")
          .Args({"dict/words", "out"})
          .Files({{"dict/words.EXC", File("(A)B\r\n")}})
          .Stdout(Banner() + Compiling("DICT/WORDS.EXC", "") + SyntaxReport(1, "(A)B"))
          .Stderr("dict/words.EXC:1:5: error: no \"=\" after \")\"\n(A)B\n    ^\n"
                  "dict/words.EXC:1:5: note: the pronunciation part is missing: write \"=\" and "
                  "the phoneme names after the pattern\n")
          .Status(1),
      // After case matching, the name as the file system spells it.
      Case("rule_in_a_source_found_by_case")
          .Args({"MEDICAL.EXC", "out"})
          .Files(typo)
          .Stdout(Banner() + Compiling("MEDICAL.EXC", ProgressLines({50})) + SyntaxReport(2, eight))
          .Stderr("medical.exc:4:12: error: \"TA\" is not a phoneme name\n" + eight +
                  "\n           ^\n           T A\nmedical.exc:4:12: " + kTwoLetters)
          .Status(1)
          .PosixOnly("Windows finds the name itself and keeps it as typed"),
      Case("rule_in_immediate_mode")
          .Args({"(a)b=c"})
          .Stdout(Banner() + std::string(kImmediateHeading) + SyntaxReport(1, "(a)b=c"))
          .Stderr("<command line>:1:6: error: \"C\" cannot stand alone\n(a)b=c\n     ^\n"
                  "<command line>:1:6: note: \"C\" only begins a phoneme name: CH\n")
          .Status(1),
      Case("more_than_2001_rules")
          .Args({"big.exc", "out"})
          .Files({{"big.exc", File(";rules\r\n" + Repeated("(A)B=AE\r\n", 2002))}})
          .Stdout(Banner() + FatalReport(9, "Exception limit exceeded."))
          .Stderr("big.exc:2003: error: more than 2001 rules\n")
          .Status(2),
      // The names and the table take 8,056 bytes; lines of 98 characters
      // take 100, so 247 fit and the 248th does not.
      Case("text_store_full_while_loading")
          .Args({"big.exc", "out"})
          .Files({{"big.exc", File(Repeated("(A)B=" + std::string(93, '1') + "\r\n", 300))}})
          .Stdout(Banner() + FatalReport(14))
          .Stderr("big.exc:248: error: the rules no longer fit in the synthesizer's text store "
                  "of 32,768 bytes\n")
          .Status(2),
      // Standard error joined to standard output: the diagnostic still
      // begins a line after a report that ends without one.
      Case("text_store_full_with_standard_error_joined")
          .Args({"big.exc", "out"})
          .Files({{"big.exc", File(Repeated("(A)B=" + std::string(93, '1') + "\r\n", 300))}})
          .StderrToStdout()
          .Stdout(Banner() + FatalReport(14) +
                  "\nbig.exc:248: error: the rules no longer fit in the synthesizer's text store "
                  "of 32,768 bytes\n")
          .Stderr("")
          .Status(2)
          .PosixOnly("on Windows a pipe has no identity that tells two handles of it as one"),
      Case("report_with_a_line_end_and_standard_error_joined")
          .Args({"big.exc", "out"})
          .Files({{"big.exc", File(";rules\r\n" + Repeated("(A)B=AE\r\n", 2002))}})
          .StderrToStdout()
          .Stdout(Banner() + FatalReport(9, "Exception limit exceeded.") +
                  "big.exc:2003: error: more than 2001 rules\n")
          .Stderr("")
          .Status(2),
      // Standard output fails: the report and its diagnostic both go to
      // standard error, each beginning a line.
      Case("text_store_full_with_standard_output_failing")
          .Args({"big.exc", "out"})
          .Files({{"big.exc", File(Repeated("(A)B=" + std::string(93, '1') + "\r\n", 300))}})
          .StdoutToDevFull()
          .Stderr(FatalReport(14) +
                  "\nbig.exc:248: error: the rules no longer fit in the synthesizer's text store "
                  "of 32,768 bytes\n" +
                  FatalReport(61, "Disk full.") + "compile: error: writing to standard output: " +
                  Words("No space left on device", "Disk full") + "\n")
          .Status(2)
          .PosixOnly("/dev/full is a device of POSIX hosts"),
      Case("missing_source")
          .Args({"missing.exc", "out"})
          .Stdout(Banner() + FatalReport(53, "Source file not found."))
          .Stderr("compile: error: cannot open source file 'missing.exc': " +
                  Words("No such file or directory", "File not found") + "\n")
          .Status(2),
      Case("source_is_a_directory")
          .Args({"dir.exc", "out"})
          .Files({{"dir.exc", Directory()}})
          .Stdout(Banner() + FatalReport(75, "Could not create object file."))
          .Stderr("compile: error: cannot open source file 'dir.exc': " +
                  Words("Is a directory", "Access denied") + "\n")
          .Status(2),
      Case("object_directory_missing")
          .Args({"medical.exc", "out/medical.EXS"})
          .Files(medical)
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "OUT/MEDICAL.EXS") +
                  FatalReport(76, "Source file not found."))
          .Stderr("compile: error: cannot create object file 'out/medical.EXS': " +
                  Words("No such file or directory", "Path not found") + "\n")
          .Status(2),
      Case("object_is_the_source")
          .Args({"medical.exc", "medical.exc"})
          .Files(medical)
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "MEDICAL.EXC") +
                  FatalReport(75, "Could not create object file."))
          .Stderr("compile: error: cannot create object file 'medical.exc': it is the source "
                  "file\n")
          .Status(2),
      Case("invalid_option")
          .Args({"medical.exc", "out", "/Q"})
          .Files(medical)
          .Stdout(Banner() + UserErrorReport("Invalid option in command line."))
          .Stderr("compile: error: invalid option '/Q' (argument 3); the options are /A, /C, /H "
                  "and /?\n")
          .Status(2),
      Case("too_many_arguments")
          .Args({"medical.exc", "out", "/A", "/C"})
          .Files(medical)
          .Stdout(Banner() + UserErrorReport("Too many options specified."))
          .Stderr("compile: error: too many arguments: '/C' is a fourth; at most 3 are allowed\n")
          .Status(2),
      Case("empty_source_prompt")
          .Stdin("\n")
          .Stdout(Banner() + std::string(kSourcePromptAnswered) +
                  UserErrorReport("Source file must be specified."))
          .Stderr("compile: error: no source file name: the answer to the prompt 'Source file "
                  "[.EXC]: ' is empty\n")
          .Status(2),
      Case("option_without_names")
          .Args({"/A"})
          .Stdout(Banner() + "Must specify filename(s) with options.\r\n")
          .Stderr("compile: error: option '/A' given without a source file name\n")
          .Status(2),
  };
}

// Adds nothing to CaseTest, but a parameterized suite is known by its fixture class, so a class of
// its own keeps these rows apart from those of other suites.
class DiagnosticTest : public CaseTest {};
// The body runs once for each row as a separate test, so a failing row does not stop the later
// ones.
TEST_P(DiagnosticTest, Run) { ExpectCase(GetParam()); }
// ValuesIn copies the rows, so the temporary vector may go away. The names that CaseTestName
// returns have to differ within the suite, since GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Rows, DiagnosticTest, ::testing::ValuesIn(DiagnosticRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
