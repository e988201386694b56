#ifndef COMPILE_TESTS_E2E_RUNNER_H_
#define COMPILE_TESTS_E2E_RUNNER_H_

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace syllabra::e2e {

// One entry of a working directory, as written before a run or found after.
struct Entry {
  enum class Kind { kFile, kDirectory, kSymlink, kHardLink };
  Kind kind = Kind::kFile;
  // A file's content; a symbolic link's target; for a hard link, the name
  // (relative to the working directory) of the entry it is another name of.
  std::string bytes;
  // Permission bits of a file or directory; not compared for a link.
  unsigned mode = 0644;

  friend bool operator==(const Entry&, const Entry&) = default;
};

Entry File(std::string bytes, unsigned mode = 0644);
Entry Directory(unsigned mode = 0755);
Entry Symlink(std::string target);
// Input only: a second name of an entry written earlier in name order.
// After the run it shows as the regular file it is.
Entry HardLink(std::string existing);

// A directory tree by path relative to the working directory, "sub/x.exc"
// for an entry in a subdirectory. A subdirectory named only through the
// path of an entry in it is created with mode 0755.
using Tree = std::map<std::string, Entry>;

// `tree` with the entries of `changes` added or put in place of its own.
Tree With(Tree tree, const Tree& changes);

// In arguments, link targets and expected standard output, this token
// stands for the absolute path of the run's working directory; the second
// one for that path with a to z upper-cased, as the compile report shows it.
inline constexpr char kDirToken[] = "{DIR}";
inline constexpr char kDirUpperToken[] = "{DIR_UPPER}";

// The system the binary under test is built for: COMPILE_HOST=windows in
// the environment for the Windows build (run under Wine), else POSIX.
enum class Host { kPosix, kWindows };
Host HostUnderTest();

// Why a case holds on one host only, where several tables need it.
inline constexpr char kArgumentNeedsQuotes[] =
    "Windows gets an argument holding blanks, tabs or nothing only in quotes";
inline constexpr char kAbsolutePosixPath[] =
    "an absolute POSIX path; on Windows a \"/\" that begins an argument begins an option";
// The host's own words for a failure: strerror's on POSIX, FormatMessage's
// on Windows, as Wine words them (the Windows suite runs under Wine).
std::string Words(const std::string& posix, const std::string& windows);

inline constexpr char kByteAbove127[] =
    "a byte above 127 is a character of a Windows code page, which Wine converts to UTF-8";

// One run of the compile binary and everything it must leave behind, built
// with the setters: Case("name").Args({...}).Stdout(...).Status(2).
struct Case {
  explicit Case(std::string case_name) : name(std::move(case_name)) {}

  Case& Args(std::vector<std::string> words) {
    args = std::move(words);
    return *this;
  }
  Case& Stdin(std::string bytes) {
    stdin_bytes = std::move(bytes);
    return *this;
  }
  Case& Files(Tree tree) {
    files = std::move(tree);
    return *this;
  }
  Case& Stdout(std::string bytes) {
    expected_stdout = std::move(bytes);
    return *this;
  }
  Case& Status(int status) {
    expected_status = status;
    return *this;
  }
  Case& FilesAfter(Tree tree) {
    expected_files = std::move(tree);
    return *this;
  }
  Case& Stderr(std::string bytes) {
    expected_stderr = std::move(bytes);
    return *this;
  }
  // Standard input from this file instead of the pipe, such as /dev/zero
  // for an input without end.
  Case& StdinFrom(std::string path) {
    stdin_path = std::move(path);
    return *this;
  }
  Case& StdoutToDevFull() {
    stdout_to_dev_full = true;
    return *this;
  }
  // Standard error is standard output's pipe, as "2>&1" makes it: what the
  // run writes to either comes in the one expected standard output.
  Case& StderrToStdout() {
    stderr_to_stdout = true;
    return *this;
  }
  Case& FileSizeLimit(long bytes) {
    file_size_limit = bytes;
    return *this;
  }
  // Called with the working directory's path once it is filled, before the
  // run, to make what a Tree cannot hold (a FIFO, a device, another owner).
  // A step that skips the test (GTEST_SKIP) or fails fatally ends the case.
  Case& Prepare(std::function<void(const std::string&)> step) {
    prepare = std::move(step);
    return *this;
  }
  // Called with the working directory's path after the run, before it is
  // compared and removed, to look at what a Tree does not show.
  Case& Inspect(std::function<void(const std::string&)> step) {
    inspect = std::move(step);
    return *this;
  }
  // Runs the binary under this command (its words, then the binary and the
  // arguments), after any wrapper that COMPILE_WRAPPER names.
  Case& Under(std::vector<std::string> words) {
    under = std::move(words);
    return *this;
  }
  // A case that only the superuser can set up; skipped otherwise.
  Case& RootOnly(std::string why) {
    root_only_reason = std::move(why);
    return *this;
  }
  // The run is made by the user `uid` of group `gid`, with no other
  // groups, as a user other than the owner of the files; the superuser's
  // only.
  Case& RunAs(unsigned uid, unsigned gid) {
    run_as = {uid, gid};
    return RootOnly("to run as another user");
  }
  // Standard input and output are non-blocking pipes, standard output one
  // of a single page, and the bytes of standard input arrive only a while
  // after the run has started.
  Case& NonBlockingStreams() {
    non_blocking_streams = true;
    return *this;
  }
  // A case that holds on one host only; on the other it is skipped, and
  // `why` says what makes the hosts differ.
  Case& PosixOnly(std::string why) {
    only_on = Host::kPosix;
    only_on_reason = std::move(why);
    return *this;
  }
  Case& WindowsOnly(std::string why) {
    only_on = Host::kWindows;
    only_on_reason = std::move(why);
    return *this;
  }

  std::string name;
  std::vector<std::string> args;
  std::string stdin_bytes;  // fed through a pipe, closed after the last byte
  std::string stdin_path;   // when set, standard input is this file instead
  Tree files;               // the working directory before the run
  std::string expected_stdout;
  int expected_status = 0;
  // The working directory after the run, every entry of it; unset means
  // that the run leaves it exactly as it was.
  std::optional<Tree> expected_files;
  // Standard error exactly. Unset: empty after a run that succeeds, and
  // after one that fails, a first line that is a GNU diagnostic's error.
  std::optional<std::string> expected_stderr;
  // Runs with standard output on /dev/full, where every write fails.
  bool stdout_to_dev_full = false;
  bool stderr_to_stdout = false;
  // The largest file, in bytes, the run may write (RLIMIT_FSIZE; SIGXFSZ
  // left at its default, which ends the process unless it ignores it).
  // Standard output and error are pipes and not limited.
  std::optional<long> file_size_limit;
  std::vector<std::string> under;  // the command the binary runs under
  std::function<void(const std::string&)> prepare;
  std::function<void(const std::string&)> inspect;
  std::string root_only_reason;  // set for a case that needs the superuser
  bool non_blocking_streams = false;
  std::optional<std::pair<unsigned, unsigned>> run_as;  // user and group
  // The one host the case is for, when it is not for both.
  std::optional<Host> only_on;
  std::string only_on_reason;
};

// What one run gave.
struct Outcome {
  std::string stdout_bytes;
  std::string stderr_bytes;
  int status = -1;        // the exit status, or 128 + the signal that ended it
  Tree files;             // the working directory after the run
  std::string directory;  // its absolute path
};

// The absolute path of the compile binary under test.
std::string BinaryPath();

// The bytes of the file `name` of the source tree's examples/, which the
// manual's worked examples use.
std::string ExampleFile(const std::string& name);

// Runs the binary for `c` in a fresh temporary directory holding c.files,
// with the directory as its working directory, no controlling terminal,
// umask 022, stdin from a pipe and stdout and stderr read from pipes of
// their own. The
// binary is COMPILE_BINARY from the environment, else the one built with
// the tests; COMPILE_WRAPPER, when set, is a command put before it (split
// at blanks). The directory is removed afterwards.
Outcome RunCase(const Case& c);

// Runs `c` and checks stdout, stderr, the exit status and the whole
// resulting directory listing byte for byte; skips it, with its reason,
// when it is for the other host.
void ExpectCase(const Case& c);

// A tree as text, one entry a line with its kind, mode and escaped bytes,
// so that two trees compare with a readable difference.
std::string Describe(const Tree& tree);

// `bytes` with every byte outside the printable ASCII range escaped.
std::string Escaped(const std::string& bytes);

// A test name made of `name` with every character but a letter, a digit
// or "_" turned into "_".
std::string TestName(const std::string& name);

// Keeps gtest from printing a whole case as a byte dump.
void PrintTo(const Case& c, std::ostream* os);

// A table of cases, one test per row, named after the row:
//   class OptionsTest : public CaseTest {};
//   TEST_P(OptionsTest, Run) { ExpectCase(GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Rows, OptionsTest, ::testing::ValuesIn(Rows()), CaseTestName);
class CaseTest : public ::testing::TestWithParam<Case> {};
std::string CaseTestName(const ::testing::TestParamInfo<Case>& info);

}  // namespace syllabra::e2e

#endif  // COMPILE_TESTS_E2E_RUNNER_H_
