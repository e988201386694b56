#include "errors/fatal_diagnostic.h"

#include <gtest/gtest.h>

#include <string>

namespace syllabra {
namespace {

struct DiagnosticRow {
  FatalError error;
  SourcePlace place;
  std::string expected;
};

// The sentence follows the kind: a limit names its place, a host failure
// the operation, the file and the host's words, a user error its argument.
TEST(FatalErrorDiagnostic, SaysWhatWasBeingDoneTheFileAndWhy) {
  const DiagnosticRow rows[] = {
      {FatalError(9), {"medical.exc", 2003}, "medical.exc:2003: error: more than 2001 rules\n"},
      {FatalError(14),
       {"medical.exc", 1802},
       "medical.exc:1802: error: the rules no longer fit in the synthesizer's text store of "
       "32,768 bytes\n"},
      {FatalError(14),
       {"<command line>", 1},
       "<command line>:1: error: the rule no longer fits in the synthesizer's text store of "
       "32,768 bytes\n"},
      {FatalError(14),
       {},
       "compile: error: the arguments and file names no longer fit in the synthesizer's text "
       "store of 32,768 bytes\n"},
      {FatalError(76, {2, true, "creating", "out/medical.EXS", "No such file or directory"}),
       {"medical.exc", 4},
       "compile: error: cannot create object file 'out/medical.EXS': No such file or "
       "directory\n"},
      {FatalError(53, {2, true, "opening", "a.exc", "No such file or directory"}),
       {},
       "compile: error: cannot open source file 'a.exc': No such file or directory\n"},
      {FatalError(72, {5, true, "reading", "a.exc", "Input/output error"}),
       {},
       "compile: error: cannot read source file 'a.exc': Input/output error\n"},
      {FatalError(61, {0, true, "writing", "a.EXS", "the disk is full"}),
       {},
       "compile: error: cannot write object file 'a.EXS': the disk is full\n"},
      {FatalError(61, {61, false, "flushing", "a.EXS", "No data available"}),
       {},
       "compile: error: cannot write object file 'a.EXS' to disk: No data available\n"},
      {FatalError(18, {18, false, "renaming", "a.EXS", "Invalid cross-device link"}),
       {},
       "compile: error: cannot put object file 'a.EXS' in place: Invalid cross-device link\n"},
      {FatalError(32, {32, false, "writing to standard output", {}, "Broken pipe"}),
       {},
       "compile: error: writing to standard output: Broken pipe\n"},
      {FatalError::UserError("Invalid option in command line.", "invalid option '/Q'"),
       {},
       "compile: error: invalid option '/Q'\n"},
  };
  for (const DiagnosticRow& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(FatalErrorDiagnostic(row.error, row.place, {}), row.expected);
  }
}

TEST(FatalErrorDiagnostic, TheOutOfMemoryDiagnosticIsAPlainLineOfTheProgram) {
  EXPECT_EQ(OutOfMemoryDiagnostic(),
            DiagnosticLine(kProgramName, Severity::kError, "out of memory", {}));
}

}  // namespace
}  // namespace syllabra
