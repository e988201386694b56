/*
 * Runs the program with --format on the fake platform and checks its exit status, its output and
 * what becomes of the file. RunFormat sets up one run on t.exc and gathers the results for the
 * table of statuses; the other two tests build their own fake because they need a failing read or
 * a terminal. Status 0 means done or nothing to change, 1 that --check or --diff found a change, 2
 * that the run could not be carried out, and 4 that a rule has an error.
 */
#include "driver/format_mode.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/format_proof.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

struct ModeRun {
  int status;
  std::string output;
  std::string diagnostics;
  std::string file;
};

// Puts --format in front of the arguments, which are taken by value so that the table row stays as
// it is. t.exc exists in every run, also when standard input is formatted, so that a row can show
// it was left alone.
ModeRun RunFormat(std::vector<std::string> arguments, const std::string& content,
                  const std::string& input = {}) {
  FakePlatform fake;
  arguments.insert(arguments.begin(), "--format");
  fake.SetArguments(arguments);
  fake.AddFile("t.exc", content);
  fake.QueueKeyboardInput(input);
  const int status = RunProgram(fake);
  return {status, fake.console_bytes(), fake.diagnostic_bytes(), fake.file("t.exc").value_or("")};
}

TEST(FormatMode, StatusesOfEachWayOfRunning) {
  const std::string messy = "(a)b=ae\r\n";
  const std::string clean = "(A)B=AE\r\n";
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    std::string content;
    std::string input;
    int status;
    std::string output;
    std::string file;
  };
  // Errors outrank changes: --check on a file that has both still prints its name but ends with 4,
  // not 1. A rule with an error keeps its text while its neighbours are formatted, so (a)b=ta
  // stays and (c)d=ae becomes (C)D=AE.
  const Row rows[] = {
      {"written in place", {"t.exc"}, messy, "", 0, "", clean},
      {"nothing to change", {"t.exc"}, clean, "", 0, "", clean},
      {"--check names what would change", {"--check", "t.exc"}, messy, "", 1, "t.exc\n", messy},
      {"--check of a clean file", {"--check", "t.exc"}, clean, "", 0, "", clean},
      {"--diff",
       {"--diff", "t.exc"},
       messy,
       "",
       1,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1 +1 @@\n-(a)b=ae\r\n+(A)B=AE\r\n",
       messy},
      {"standard input to standard output", {"-"}, clean, messy, 0, clean, clean},
      {"rules with errors are kept and counted",
       {"t.exc"},
       "(a)b=ta\r\n(c)d=ae\r\n",
       "",
       4,
       "",
       "(a)b=ta\r\n(C)D=AE\r\n"},
      {"a file that cannot be read", {"missing.exc"}, clean, "", 2, "", clean},
      {"an unknown flag", {"--fast", "t.exc"}, messy, "", 2, "", messy},
      {"no file", {"--check"}, messy, "", 2, "", messy},
      {"-- ends the flags", {"--", "t.exc"}, messy, "", 0, "", clean},
      {"a flag after the file", {"t.exc", "--check"}, messy, "", 1, "t.exc\n", messy},
      {"--check of a file with errors that would change",
       {"--check", "t.exc"},
       "(a)b=ta\r\n(c)d=ae\r\n",
       "",
       4,
       "t.exc\n",
       "(a)b=ta\r\n(c)d=ae\r\n"},
      {"--check of a file with errors and nothing else to change",
       {"--check", "t.exc"},
       "(a)b=ta\r\n",
       "",
       4,
       "",
       "(a)b=ta\r\n"},
      {"the name of standard input after =, and no context",
       {"--diff", "-U0", "--stdin-filename=w.exc", "-"},
       clean,
       "; c\r\n(a)b=ae\r\n",
       1,
       "--- a/w.exc\n+++ b/w.exc\n@@ -2 +2 @@\n-(a)b=ae\r\n+(A)B=AE\r\n",
       clean},
      {"a wrong number of lines of context",
       {"--diff", "-U", "many", "t.exc"},
       messy,
       "",
       2,
       "",
       messy},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ModeRun run = RunFormat(row.arguments, row.content, row.input);
    EXPECT_EQ(run.status, row.status) << run.diagnostics;
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.file, row.file);
    // Both directions are checked: statuses 2 and 4 must come with a diagnostic, and statuses 0
    // and 1 must leave standard error empty, even when --check or --diff finds a change.
    EXPECT_EQ(run.diagnostics.empty(), row.status == 0 || row.status == 1) << run.diagnostics;
  }
}

// Standard input is "<stdin>", or the name given for it, in all that is
// told of it: a rule's error, a failed read, the diff.
TEST(FormatMode, NamesStandardInputAsGiven) {
  struct Row {
    std::vector<std::string> arguments;
    bool unreadable;
    std::string told;
  };
  // The error is at 1:6 because "(a)b=" fills the first five columns and the phoneme name ta
  // begins in the sixth.
  const Row rows[] = {
      {{"-"}, false, "<stdin>:1:6: error:"},
      {{"--stdin-filename=w.exc", "-"}, false, "w.exc:1:6: error:"},
      {{"-"}, true, "compile: error: cannot read source file '<stdin>': "},
      {{"--stdin-filename", "w.exc", "-"},
       true,
       "compile: error: cannot read source file 'w.exc': "},
      {{"--diff", "-"}, false, "--- a/<stdin>\n+++ b/<stdin>\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments) + (row.unreadable ? " unreadable" : ""));
    FakePlatform fake;
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.begin(), "--format");
    fake.SetArguments(arguments);
    fake.QueueKeyboardInput("(a)b=ta\r\n(c)d=ae\r\n");
    // The failure has to be set before the run. It hits the first read of standard input, so no
    // rule is seen and the status is 2 instead of the 4 that the faulty first rule causes.
    if (row.unreadable) fake.FailNext(Operation::kKeyboardRead, 5);
    EXPECT_EQ(RunProgram(fake), row.unreadable ? 2 : 4);
    // The diff goes to standard output and the errors to standard error. Joining the two lets one
    // search serve each row.
    const std::string told = fake.console_bytes() + fake.diagnostic_bytes();
    EXPECT_NE(told.find(row.told), std::string::npos) << told;
  }
}

// Formatted text from standard input comes from a file too: escaped line
// by line on a terminal, whole elsewhere.
TEST(FormatMode, EscapesTheTextOfStandardInputOnATerminal) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "elsewhere");
    FakePlatform fake;
    fake.SetArguments({"--format", "-"});
    fake.SetOutputIsTerminal(terminal);
    // The comment line carries an escape sequence that a terminal would obey. The expected text
    // has it as ^[[2J on a terminal and unchanged elsewhere, while the line ends stay "\r\n" in
    // both, which escaping the text as a whole would not leave alone.
    fake.QueueKeyboardInput("; \x1b[2J\r\n(a)b=ae\r\n");
    EXPECT_EQ(RunProgram(fake), 0);
    EXPECT_EQ(fake.console_bytes(),
              terminal ? "; ^[[2J\r\n(A)B=AE\r\n" : "; \x1b[2J\r\n(A)B=AE\r\n");
  }
}

}  // namespace
}  // namespace syllabra
