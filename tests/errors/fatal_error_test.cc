/*
 * Pins down the text made from a FatalError: the full report, with its line ends, bell and stars,
 * and the bare sentence inside it. Errors are built from a number alone, from a user message or
 * from a HostFailure, and one number can give different text depending on which. Most expectations
 * are literal strings, so a changed space or line end fails here. The tests share no state and can
 * run in any order.
 */
#include "errors/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

namespace syllabra {
namespace {

struct ReportCase {
  // For a row with a message this only labels the trace: UserError is not given it, so the 127 is
  // checked through the expected text.
  int number;
  // Empty selects the constructor that takes the number alone; any other text goes through
  // UserError.
  std::string message;
  std::string expected;
};

TEST(FatalErrorReport, GivesTheExactBytesOfEachReport) {
  // Numbers 14, 67 and 32 have no text, so their reports stop after the colon and space, without a
  // closing line end.
  const ReportCase cases[] = {
      {9, "", "\r\n\a ** Fatal error 9: Exception limit exceeded.\r\n"},
      {14, "", "\r\n\a ** Fatal error 14: "},
      {53, "", "\r\n\a ** Fatal error 53: Source file not found.\r\n"},
      {61, "", "\r\n\a ** Fatal error 61: Disk full.\r\n"},
      {64, "", "\r\n\a ** Fatal error 64: Bad source or object file name.\r\n"},
      {67, "", "\r\n\a ** Fatal error 67: "},
      {68, "", "\r\n\a ** Fatal error 68: Disk device unavailable.\r\n"},
      {71, "", "\r\n\a ** Fatal error 71: Disk drive not ready.\r\n"},
      {72, "", "\r\n\a ** Fatal error 72: Bad disk media.\r\n"},
      {75, "", "\r\n\a ** Fatal error 75: Could not create object file.\r\n"},
      {76, "", "\r\n\a ** Fatal error 76: Source file not found.\r\n"},
      {127, "Invalid option in command line.",
       "\r\n\a ** Fatal error 127: Invalid option in command line.\r\n\r\n"
       "Type COMPILE /? or COMPILE /H for help\r\n"},
      {32, "", "\r\n\a ** Fatal error 32: "},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.number);
    const FatalError error =
        c.message.empty() ? FatalError(c.number) : FatalError::UserError(c.message, "diagnostic");
    EXPECT_EQ(FatalErrorReport(error), c.expected);
  }
}

// The sentence a run made inside the program tells of its end is the
// report's starred line, taken from the error.
TEST(FatalErrorSentence, IsTheStarredLineOfTheReport) {
  const ReportCase cases[] = {
      {9, "", "Fatal error 9: Exception limit exceeded."},
      {14, "", "Fatal error 14: "},
      {75, "", "Fatal error 75: Could not create object file."},
      {127, "Invalid option in command line.", "Fatal error 127: Invalid option in command line."},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.number);
    const FatalError error =
        c.message.empty() ? FatalError(c.number) : FatalError::UserError(c.message, "diagnostic");
    EXPECT_EQ(FatalErrorSentence(error), c.expected);
    // A prefix match, because the report goes on after the sentence: for 127 with a line end and
    // the help lines.
    EXPECT_TRUE(FatalErrorReport(error).starts_with("\r\n\a ** " + c.expected));
  }
}

// The layout follows the kind, never the number: a host code without a DOS
// counterpart keeps its number and gets no text, even a number that has one.
TEST(FatalErrorReport, AHostCodeWithoutCounterpartHasNoTextWhateverItsNumber) {
  // These are the numbers that do get a text in the first table, so an empty one here comes from
  // the kind of error.
  for (const int number : {9, 53, 61, 64, 68, 71, 72, 75, 76, 127}) {
    SCOPED_TRACE(number);
    const FatalError foreign(number,
                             HostFailure{number, false, HostOperation::kRead, "a.exc", "words"});
    EXPECT_EQ(FatalErrorReport(foreign), "\r\n\a ** Fatal error " + std::to_string(number) + ": ");
  }
  // With the flag true, number 61 gets its usual text, and neither the host code 28 nor the host's
  // words appear.
  const FatalError disk_full(
      61, HostFailure{28, true, HostOperation::kWrite, "a.EXS", "No space left"});
  EXPECT_EQ(FatalErrorReport(disk_full), "\r\n\a ** Fatal error 61: Disk full.\r\n");
}

TEST(RaiseUserError, CarriesNumber127AndTheMessage) {
  try {
    RaiseUserError("Too many options specified.", "too many arguments");
    // FAIL returns from the test, so a call that comes back normally cannot pass by skipping the
    // handler.
    FAIL() << "did not raise";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 127);
    EXPECT_EQ(error.kind(), ErrorKind::kUserError);
    EXPECT_EQ(error.message(), "Too many options specified.");
    EXPECT_EQ(error.diagnostic(), "too many arguments");
  }
}

TEST(FatalErrorReport, TheOutOfMemoryReportIsThatOfError8) {
  // Compares the two reports with each other, so a change made to both alike would still pass.
  EXPECT_EQ(OutOfMemoryReport(), FatalErrorReport(FatalError(8)));
}

}  // namespace
}  // namespace syllabra
