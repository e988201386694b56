// Whole runs on the fake platform: immediate mode, the options, and what a
// run does when the platform fails under it.
#include "driver/run_program.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_helpers.h"

namespace syllabra {
namespace {

struct RunCase {
  std::string tail;
  std::string after_banner;
  int status;
};

void ExpectRuns(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.tail);
    FakePlatform fake(c.tail);
    EXPECT_EQ(RunProgram(fake), c.status);
    EXPECT_EQ(AfterBanner(fake), c.after_banner);
  }
}

const std::string kImmediate(kImmediateHeading);

TEST(RunProgram, CompilesTheTailInImmediateMode) {
  ExpectRuns({
      {"(A)NODE=AE", kImmediate + "(A)NODEey;\r\n", 0},
      {"  \t(a)node=ae", kImmediate + "(A)NODEey;\r\n", 0},
      {"(PH)ONE=F OW N", kImmediate + "(PH)ONEeFhN;\r\n", 0},
      {"(A)NODE=AE /C", kImmediate + "\r\nINVALID SYNTAX\r\n\aException #1:  (A)NODE=AE /C\r\n", 1},
      {"MEDICAL(1)", kImmediate + "\r\nINVALID SYNTAX\r\n\aException #1:  MEDICAL(1)\r\n", 1},
      {"(a)b=ta", kImmediate + "\r\nINVALID SYNTAX\r\n\aException #1:  (a)b=ta\r\n", 1},
      {"(A)B=AE,X", kImmediate + "\r\nINVALID SYNTAX\r\n\aException #1:  (A)B=AE,X\r\n", 1},
      // The tail is not cut into arguments, and no option in it applies.
      {"(A)B=AA,AE", kImmediate + "(A)Bez,y;\r\n", 0},
      {"(A)B=1/2-3", kImmediate + "(A)Be1/2-3;\r\n", 0},
      {"(A)B=AE /H", kImmediate + "(A)Bey/H;\r\n", 0},
      {"(A)B=F OW N S T", kImmediate + "(A)BeFhNST;\r\n", 0},
  });
}

TEST(RunProgram, ReadsTheOptions) {
  const std::string usage = UsageText();
  const std::string help = GnuHelpText();
  const std::string lone = "Must specify filename(s) with options.\r\n";
  const std::string invalid = UserErrorReport("Invalid option in command line.");
  ExpectRuns({
      {"/A", lone, 2},
      {"/Autoload", lone, 2},
      {"/C", lone, 2},
      {"-c", lone, 2},
      {"/X", invalid, 2},
      {"/", invalid, 2},
      {"-", invalid, 2},
      {"/H", usage, 0},
      {"/h", usage, 0},
      {"-?", usage, 0},
      {"/?", usage, 0},
      {"MEDICAL /H", usage, 0},
      {"MEDICAL OUT /Z", invalid, 2},
      {"/Help", usage, 0},
      {"/X /H", invalid, 2},
      {"/H /X", usage, 0},
      {"/A /H", usage, 0},
      {"--help", help, 0},
      {"x --help", help, 0},
      {"--version", "", 0},
      {"--versions", invalid, 2},
      {"--x", invalid, 2},
      {"--helpme", invalid, 2},
      {"--HELP", invalid, 2},
      {"--", invalid, 2},
      {"/C --help /X", help, 0},
      // Only as the first argument does --check choose its mode.
      {"MEDICAL --check", invalid, 2},
      {"A B C D", UserErrorReport("Too many options specified."), 2},
      {"A B /X", invalid, 2},
  });
}

TEST(RunProgram, EndsWithError14WhenTheRuleDoesNotFitTheStore) {
  ExpectRuns(
      {{"(A)B=" + std::string(100 * 1024, 'A'), kImmediate + "\r\n\a ** Fatal error 14: ", 2}});
}

constexpr char kOutputFailureDiagnostic[] =
    "compile: error: writing to standard output: DOS error 61\n";

// Whichever write to standard output fails, standard output takes nothing
// more, the report goes to standard error, and no object file is written.
TEST(RunProgram, ReportsOnStandardErrorWhenStandardOutputFails) {
  constexpr std::size_t kNoFailure = std::numeric_limits<std::size_t>::max();
  for (const std::string tail : {"(A)NODE=AE", "medical.exc out.exs"}) {
    const auto run = [&tail](std::size_t failing_write) {
      auto fake = std::make_unique<FakePlatform>(tail);
      fake->AddFile("medical.exc", MedicalSource());
      fake->SetOperationHook([&platform = *fake, failing_write](std::size_t, Operation operation) {
        if (operation == Operation::kConsoleWrite &&
            platform.operation_count(Operation::kConsoleWrite) == failing_write + 1) {
          platform.FailNext(Operation::kConsoleWrite, 61);
        }
      });
      const int status = RunProgram(*fake);
      return std::make_pair(status, std::move(fake));
    };
    // A run without a failure counts the writes: the banner, then the
    // immediate heading and rule, or the report heading, one progress
    // field a rule and the report.
    const std::size_t writes = run(kNoFailure).second->operation_count(Operation::kConsoleWrite);
    EXPECT_EQ(writes, tail.starts_with("(") ? 3u : 5u);
    for (std::size_t write = 0; write < writes; ++write) {
      SCOPED_TRACE(tail + ", write " + std::to_string(write));
      const auto [status, fake] = run(write);
      EXPECT_EQ(status, 2);
      EXPECT_EQ(fake->operation_count(Operation::kConsoleWrite), write + 1);
      EXPECT_EQ(fake->diagnostic_bytes(), FatalReport(61, "Disk full.") + kOutputFailureDiagnostic);
      EXPECT_TRUE(fake->files_created().empty());
    }
  }
}

struct FallbackCase {
  std::string tail;
  std::string source;  // "medical.exc", when not empty
  std::string report;
  int status;
};

// When standard output fails only as the final report is written, that
// report goes to standard error, then the report of the output failure, and
// the run ends with status 2: the reason the run ended is not replaced by
// the output failure, and the failing output is not passed over.
TEST(RunProgram, AReportThatStandardOutputRefusesGoesWholeToStandardError) {
  const FallbackCase cases[] = {
      // A syntax error's report, not that of the failing write.
      {"(a)node=ae /C", "", "\r\nINVALID SYNTAX\r\n\aException #1:  (a)node=ae /C\r\n", 1},
      {"medical out", "(A)B=AE\r\n(A)B=TA\r\n",
       "\r\nINVALID SYNTAX\r\n\aException #2:  (A)B=TA\r\n", 1},
      {"missing out", "", FatalReport(53, "Source file not found."), 2},
      {"/X", "", UserErrorReport("Invalid option in command line."), 2},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.tail);
    const auto setup = [&c](FakePlatform& fake) {
      if (!c.source.empty()) fake.AddFile("medical.exc", c.source);
    };
    FakePlatform clean(c.tail);
    setup(clean);
    ASSERT_EQ(RunProgram(clean), c.status);
    ASSERT_EQ(clean.console_bytes().substr(clean.console_bytes().size() - c.report.size()),
              c.report);

    // The report is the last write of the run.
    FakePlatform fake(c.tail);
    setup(fake);
    fake.FailAt(clean.operation_count() - 1, 61);
    EXPECT_EQ(RunProgram(fake), 2);
    EXPECT_EQ(fake.console_bytes(),
              clean.console_bytes().substr(0, clean.console_bytes().size() - c.report.size()));
    // The report and its diagnostic, then the report and diagnostic of the
    // failing output.
    const std::string& stderr_bytes = fake.diagnostic_bytes();
    EXPECT_EQ(stderr_bytes.substr(0, c.report.size()), c.report);
    EXPECT_TRUE(stderr_bytes.ends_with(FatalReport(61, "Disk full.") + kOutputFailureDiagnostic))
        << stderr_bytes;
  }
}

TEST(RunProgram, AnOutputThatFailedEarlierIsItselfTheReasonReported) {
  FakePlatform fake("(a)node=ae /C");
  fake.FailAt(1, 61);  // "Immediate mode compiler output:"
  EXPECT_EQ(RunProgram(fake), 2);
  EXPECT_EQ(fake.diagnostic_bytes(), FatalReport(61, "Disk full.") + kOutputFailureDiagnostic);
}

TEST(RunProgram, ShowsTheCursorAgainHoweverTheRunEnds) {
  for (const char* source : {"(A)B=AE\r\n", "(A)B=AE\r\n(A)B=TA\r\n"}) {
    SCOPED_TRACE(source);
    FakePlatform fake("src.exc out.exs");
    fake.SetOutputIsTerminal(true);
    fake.AddFile("src.exc", source);
    RunProgram(fake);
    EXPECT_GT(fake.cursor_moves(), 0u);
    EXPECT_FALSE(fake.cursor_hidden());
  }
}

// Memory running out at any operation of a run ends it with error 8, a
// report like any other, and leaves no new file.
TEST(RunProgram, RunningOutOfMemoryEndsTheRunWithError8) {
  const auto count_operations = [](FakePlatform& fake) {
    fake.AddFile("src.exc", "(A)B=AE\r\n");
    fake.AddFile("out.exs", "old");
  };
  FakePlatform clean("src.exc out.exs");
  count_operations(clean);
  ASSERT_EQ(RunProgram(clean), 0);
  for (std::size_t n = 0; n < clean.operation_count(); ++n) {
    SCOPED_TRACE(n);
    FakePlatform fake("src.exc out.exs");
    count_operations(fake);
    fake.SetOperationHook([n](std::size_t number, Operation) {
      if (number == n) throw std::bad_alloc();
    });
    EXPECT_EQ(RunProgram(fake), 2);
    const std::string& console = fake.console_bytes();
    const std::string report = FatalReport(8, "");
    const bool reported =
        console.size() >= report.size() &&
        console.compare(console.size() - report.size(), report.size(), report) == 0;
    EXPECT_TRUE(reported || fake.diagnostic_bytes() == report) << console;
    EXPECT_EQ(fake.file("out.exs"), "old");
    EXPECT_EQ(fake.file_names(), (std::vector<std::string>{"out.exs", "src.exc"}));
  }
}

// Each stream shows the rule of a syntax error escaped for its own
// terminal, and redirected as it is: the report that standard output
// refuses goes to standard error escaped as standard error shows names,
// whatever standard output is. The report's own bell stays a bell.
TEST(RunProgram, EscapesTheReportForTheStreamItReaches) {
  const std::string rule = "(Q\x1b]0;x\x07)X=TA";
  const std::string escaped = "(Q^[]0;x^G)X=TA";
  const std::string lower = "(a)b=ta\x1b]0;x\x07";
  const std::string lower_escaped = "(a)b=ta^[]0;x^G";
  const struct {
    std::string rule;
    bool output_is_terminal;
    bool error_is_terminal;  // a terminal that shows colour, on the fake
    bool output_fails;
    std::string on_output;  // the rule in the report on each stream
    std::string on_error;
  } rows[] = {
      {rule, true, false, false, escaped, ""},
      {rule, false, true, false, rule, ""},
      {rule, false, true, true, "", escaped},
      {rule, true, true, true, "", escaped},
      {rule, true, false, true, "", rule},
      {rule, false, false, true, "", rule},
      {lower, true, false, false, lower_escaped, ""},
      {lower, false, false, false, lower, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rule + " " + std::to_string(row.output_is_terminal) +
                 std::to_string(row.error_is_terminal) + std::to_string(row.output_fails));
    FakePlatform fake(row.rule);
    fake.SetOutputIsTerminal(row.output_is_terminal);
    fake.SetDiagnosticsInColour(row.error_is_terminal);
    if (row.output_fails) {
      // The banner and the heading arrive; the report does not.
      fake.SetOperationHook([&fake](std::size_t, Operation operation) {
        if (operation == Operation::kConsoleWrite &&
            fake.operation_count(Operation::kConsoleWrite) == 3) {
          fake.FailNext(Operation::kConsoleWrite, 61);
        }
      });
    }
    EXPECT_EQ(RunProgram(fake), row.output_fails ? 2 : 1);
    const std::string report = "\r\nINVALID SYNTAX\r\n\aException #1:  ";
    if (row.on_output.empty()) {
      EXPECT_EQ(AfterBanner(fake), kImmediate);
      EXPECT_TRUE(fake.diagnostic_bytes().starts_with(report + row.on_error + "\r\n"))
          << fake.diagnostic_bytes();
    } else {
      EXPECT_EQ(AfterBanner(fake), kImmediate + report + row.on_output + "\r\n");
    }
  }
}

// The host decides on colour; the report on standard output never has any.
TEST(RunProgram, ColoursTheDiagnosticOnlyWhenTheHostSaysSo) {
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour);
    FakePlatform fake("missing.exc out");
    fake.SetDiagnosticsInColour(colour);
    EXPECT_EQ(RunProgram(fake), 2);
    EXPECT_TRUE(fake.console_bytes().ends_with(FatalReport(53, "Source file not found.")));
    const std::string message = " cannot open source file 'missing.exc': File not found\n";
    EXPECT_EQ(
        fake.diagnostic_bytes(),
        colour ? "\x1b[01m\x1b[Kcompile:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K" + message
               : "compile: error:" + message);
  }
}

// A check writes nothing to standard output, whatever it finds.

}  // namespace
}  // namespace syllabra
