// When standard output fails only as the final report is written, that
// report goes to standard error, then the report of the output failure, and
// the run ends with status 2: the reason the run ended is not replaced by
// the output failure, and the failing output is not passed over.
#include <gtest/gtest.h>

#include <string>

#include "driver/run_helpers.h"

namespace syllabra {
namespace {

constexpr char kOutputFailureDiagnostic[] =
    "compile: error: writing to standard output: DOS error 61\n";

struct FallbackCase {
  std::string tail;
  std::string source;  // "medical.exc", when not empty
  std::string report;
  int status;
};

TEST(ReportFallback, AReportThatStandardOutputRefusesGoesWholeToStandardError) {
  const FallbackCase cases[] = {
      // Found by the run fuzzer: the syntax error report was replaced by
      // the report of the failing write.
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
    EXPECT_TRUE(
        stderr_bytes.ends_with(FatalReport(61, "Disk full.") +
                               "compile: error: writing to standard output: DOS error 61\n"))
        << stderr_bytes;
  }
}

TEST(ReportFallback, AnOutputThatFailedEarlierIsItselfTheReasonReported) {
  FakePlatform fake("(a)node=ae /C");
  fake.FailAt(1, 61);  // "Immediate mode compiler output:"
  EXPECT_EQ(RunProgram(fake), 2);
  EXPECT_EQ(fake.diagnostic_bytes(), FatalReport(61, "Disk full.") + kOutputFailureDiagnostic);
}

}  // namespace
}  // namespace syllabra
