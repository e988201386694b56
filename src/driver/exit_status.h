#ifndef COMPILE_DRIVER_EXIT_STATUS_H_
#define COMPILE_DRIVER_EXIT_STATUS_H_

namespace syllabra {

// What a run tells the shell. Scripts and build tools rely on these.
inline constexpr int kExitSuccess = 0;      // compiled, or the usage text shown
inline constexpr int kExitSyntaxError = 1;  // a rule is malformed
inline constexpr int kExitFatalError = 2;   // a fatal error, or options without a file name

// The modes of their own (see the table of modes).
// --check
inline constexpr int kCheckClean = 0;        // no errors; warnings may have been given
inline constexpr int kCheckFoundErrors = 1;  // a source has an error
inline constexpr int kCheckUnreadable = 2;   // a source could not be read

// --format
inline constexpr int kFormatDone = 0;         // nothing to change, or all written
inline constexpr int kFormatWouldChange = 1;  // --check, --diff: a file would change
inline constexpr int kFormatUnreadable = 2;  // a file could not be read or written, or a wrong flag
inline constexpr int kFormatProofFailed = 3;  // the program's own fault: nothing was written
inline constexpr int kFormatHasErrors =
    4;  // a file holds rules with errors, which stay as they are

// --list
inline constexpr int kListExact = 0;       // every file listed with an exact round trip
inline constexpr int kListInexact = 1;     // a file lists otherwise, or is a source
inline constexpr int kListUnreadable = 2;  // a file could not be read
// --diff
inline constexpr int kDiffSame = 0;     // the two compile alike
inline constexpr int kDiffDiffers = 1;  // a rule or the framing differs
inline constexpr int kDiffTrouble = 2;  // a file could not be read or compared, or a wrong flag
// With --git-driver, after any report: git stops at any other status.
inline constexpr int kGitDriverReported = 0;

// --test
inline constexpr int kTestHeld = 0;     // every expectation held
inline constexpr int kTestFailed = 1;   // an expectation failed
inline constexpr int kTestTrouble = 2;  // a file could not be read, an expectation or a
                                        // source's rule does not compile, or a wrong flag

inline constexpr int kServerShutDown = 0;    // --lsp: the session ended after a shutdown request
inline constexpr int kServerNoShutdown = 1;  // the session ended without a shutdown request
inline constexpr int kServerWrongFlag = 2;   // a flag it does not take

}  // namespace syllabra

#endif  // COMPILE_DRIVER_EXIT_STATUS_H_
