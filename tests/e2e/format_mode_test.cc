// The formatter as the real program: a source rewritten in place and the
// ways of asking what would change, with their exit statuses.

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace syllabra::e2e {
namespace {

// Runs the formatter on small sources and checks the rewritten file, the list of files that would
// change, the diff or the filtered standard input, together with the exit status. Most of the rows
// share one untidy source and its tidy form, so a change to the formatting rules has to be made in
// both constants and in the diff that spells them out.
const std::string kMessy = "; words\r\n(ph)one=f   ow n\r\n(a)b= ae\r\n";
// Rules are upper-cased while the comment line stays as written; the blank after "=" goes, three
// blanks between names become two, and a single one stays. Formatting this text again must change
// nothing, because the --check row expects clean.exc not to be named.
const std::string kClean = "; words\r\n(PH)ONE=F  OW N\r\n(A)B=AE\r\n";

// 330 rules written without blanks, near the end of the text store: their
// readable form would need more of it than they do.
std::string CompactRules(bool upper) {
  std::string source;
  for (int i = 0; i < 330; ++i) {
    source += (upper ? "(A)B" : "(a)b") + std::to_string(i) + "=";
    for (int k = 0; k < 30; ++k) source += upper ? "AE" : "ae";
    source += "\r\n";
  }
  return source;
}

std::vector<Case> Rows() {
  return {
      Case("rewrites_a_source_in_place")
          .Args({"--format", "words.exc"})
          .Files({{"words.exc", File(kMessy)}})
          .Stdout("")
          .Status(0)
          .FilesAfter({{"words.exc", File(kClean)}}),
      Case("check_names_the_files_that_would_change")
          .Args({"--format", "--check", "words.exc", "clean.exc"})
          .Files({{"words.exc", File(kMessy)}, {"clean.exc", File(kClean)}})
          .Stdout("words.exc\n")
          .Stderr("")
          .Status(1),
      Case("diff_shows_the_change")
          .Args({"--format", "--diff", "words.exc"})
          .Files({{"words.exc", File(kMessy)}})
          .Stdout("--- a/words.exc\n+++ b/words.exc\n@@ -1,3 +1,3 @@\n ; words\r\n"
                  "-(ph)one=f   ow n\r\n-(a)b= ae\r\n+(PH)ONE=F  OW N\r\n+(A)B=AE\r\n")
          .Stderr("")
          .Status(1),
      Case("standard_input_to_standard_output")
          .Args({"--format", "--stdin-filename", "words.exc", "-"})
          .Stdin(kMessy)
          .Stdout(kClean)
          .Status(0),
      Case("a_rule_with_an_error_is_kept_and_reported")
          .Args({"--format", "words.exc"})
          .Files({{"words.exc", File("(a)b=ta\r\n(c)d=ae\r\n")}})
          .Stdout("")
          .Status(4)
          .FilesAfter({{"words.exc", File("(a)b=ta\r\n(C)D=AE\r\n")}}),
      Case("a_nearly_full_source_keeps_the_shortest_form_and_says_so")
          .Args({"--format", "-"})
          .Stdin(CompactRules(false))
          .Stdout(CompactRules(true))
          .Stderr("compile: note: <stdin>: 330 rules are written in the shortest form or left as "
                  "written: the readable form is longer and would need more of the "
                  "synthesizer's text store\n")
          .Status(0),
      // Rules with errors: a status of their own, apart from a file that
      // would change.
      Case("check_of_rules_with_errors")
          .Args({"--format", "words.exc", "--check", "bad.exc"})
          .Files({{"words.exc", File(kClean)}, {"bad.exc", File("(A)B=TA\r\n")}})
          .Stdout("")
          .Stderr("bad.exc:1:6: error: \"TA\" is not a phoneme name\n(A)B=TA\n     ^\n     T A\n"
                  "bad.exc:1:6: note: two letters written together are read as one phoneme "
                  "name; write \"T A\"\n")
          .Status(4),
      // A source is held whole to be formatted, and no source in use comes
      // near the limit: an endless one ends the run there.
      // Only a regular file is rewritten; one only looked at is read up to
      // the limit.
      Case("an_endless_source_is_no_file_to_rewrite")
          .Args({"--format", "/dev/zero"})
          .Stderr("compile: error: cannot open source file '/dev/zero': only a regular file is "
                  "rewritten, and it is none\n")
          .Status(2)
          .PosixOnly("a POSIX device"),
      Case("an_endless_source_ends_at_the_limit")
          .Args({"--format", "--check", "/dev/zero"})
          .Stderr("compile: error: cannot read source file '/dev/zero': it holds more than 4 MiB, "
                  "more than any source in use\n")
          .Status(2)
          .PosixOnly("a POSIX device"),
      Case("an_endless_standard_input_ends_at_the_limit")
          .Args({"--format", "-"})
          .StdinFrom("/dev/zero")
          .Stderr("compile: error: cannot read source file '<stdin>': it holds more than 4 MiB, "
                  "more than any source in use\n")
          .Status(2),
      // Names as --check and a compile run take them: the default extension,
      // the file found regardless of case and told as it is spelled.
      Case("a_name_takes_the_default_extension")
          .Args({"--format", "--check", "words"})
          .Files({{"words.EXC", File(kMessy)}})
          .Stdout("words.EXC\n")
          .Stderr("")
          .Status(1),
      Case("a_name_that_stands_for_two_files")
          .Args({"--format", "WORDS.EXC"})
          .Files({{"words.exc", File(kMessy)}, {"Words.exc", File(kMessy)}})
          .Stderr("compile: warning: source file 'WORDS.EXC' stands for 2 files that differ only "
                  "in case: 'Words.exc' is read, not 'words.exc'\n")
          .Status(0)
          .FilesAfter({{"words.exc", File(kMessy)}, {"Words.exc", File(kClean)}})
          .PosixOnly("Windows names ignore case, so one name has one spelling"),
      Case("a_missing_file").Args({"--format", "missing.exc"}).Stdout("").Status(2),
  };
}

class FormatModeTest : public CaseTest {};
TEST_P(FormatModeTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, FormatModeTest, ::testing::ValuesIn(Rows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
