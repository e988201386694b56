/*
 * Checks the wording of the one-line message printed for a fatal error. A table pairs an error and
 * a source place with the full line expected, and one loop passes each pair to
 * FatalErrorDiagnostic and compares the result byte for byte. A separate test holds the
 * out-of-memory message to the format that DiagnosticLine produces.
 */
#include "errors/fatal_diagnostic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syllabra {
namespace {

// The place as plain characters: g++ 12 at -O3 warns falsely about the
// strings of an aggregate's member in a long table of them.
struct DiagnosticRow {
  FatalError error;
  const char* file;
  // 0, together with an empty file, means no source line is involved; the message then begins with
  // "compile:" instead of a place.
  std::size_t line;
  // The whole line, including its final newline.
  std::string expected;
};

// The sentence follows the kind: a limit names its place, a host failure
// the operation, the file and the host's words, a user error its argument.
TEST(FatalErrorDiagnostic, SaysWhatWasBeingDoneTheFileAndWhy) {
  const std::vector<DiagnosticRow> rows = {
      {FatalError(9), "medical.exc", 2003, "medical.exc:2003: error: more than 2001 rules\n"},
      {FatalError(14), "medical.exc", 1802,
       "medical.exc:1802: error: the rules no longer fit in the synthesizer's text store of "
       "32,768 bytes\n"},
      {FatalError(14), "<command line>", 1,
       "<command line>:1: error: the rule no longer fits in the synthesizer's text store of "
       "32,768 bytes\n"},
      {FatalError(14), "", 0,
       "compile: error: the arguments and file names no longer fit in the synthesizer's text "
       "store of 32,768 bytes\n"},
      {FatalError(
           76, {2, true, HostOperation::kCreate, "out/medical.EXS", "No such file or directory"}),
       "medical.exc", 4,
       "compile: error: cannot create object file 'out/medical.EXS': No such file or "
       "directory\n"},
      {FatalError(53, {2, true, HostOperation::kOpen, "a.exc", "No such file or directory"}), "", 0,
       "compile: error: cannot open source file 'a.exc': No such file or directory\n"},
      {FatalError(72, {5, true, HostOperation::kRead, "a.exc", "Input/output error"}), "", 0,
       "compile: error: cannot read source file 'a.exc': Input/output error\n"},
      {FatalError(61, {0, true, HostOperation::kWrite, "a.EXS", "the disk is full"}), "", 0,
       "compile: error: cannot write object file 'a.EXS': the disk is full\n"},
      {FatalError(61, {61, false, HostOperation::kFlush, "a.EXS", "No data available"}), "", 0,
       "compile: error: cannot write object file 'a.EXS' to disk: No data available\n"},
      {FatalError(18, {18, false, HostOperation::kRename, "a.EXS", "Invalid cross-device link"}),
       "", 0,
       "compile: error: cannot put object file 'a.EXS' in place: Invalid cross-device link\n"},
      {FatalError(32, {32, false, HostOperation::kWriteOutput, "", "Broken pipe"}), "", 0,
       "compile: error: writing to standard output: Broken pipe\n"},
      {FatalError::UserError("Invalid option in command line.", "invalid option '/Q'"), "", 0,
       "compile: error: invalid option '/Q'\n"},
  };
  for (const DiagnosticRow& row : rows) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(FatalErrorDiagnostic(row.error, SourcePlace{row.file, row.line}, {}), row.expected);
  }
}

TEST(FatalErrorDiagnostic, TheOutOfMemoryDiagnosticIsAPlainLineOfTheProgram) {
  // The expected line is built with DiagnosticLine, so a change to the common format needs no edit
  // here, but the words "out of memory" are fixed.
  EXPECT_EQ(OutOfMemoryDiagnostic(),
            DiagnosticLine(kProgramName, Severity::kError, "out of memory", {}));
}

}  // namespace
}  // namespace syllabra
