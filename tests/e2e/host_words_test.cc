// Failures of the real host, each told with its own operation, the file and
// the host's own words, in every mode alike; and host calls that a signal
// or a FUSE file system interrupts, gone round as the program goes round
// every other interruption.

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

constexpr char kPosixLinks[] = "symbolic link loops as a POSIX host resolves them";
constexpr char kLoop[] = "Too many levels of symbolic links";

Tree Medical() { return {{"medical.exc", File(MedicalSource())}}; }

// The run under strace, with the first call of `syscall` failing with
// `error`; skipped where strace cannot trace.
Case UnderStrace(Case c, const std::string& syscall, const std::string& error) {
  // LeakSanitizer cannot run under a tracer: a sanitized build checks for
  // leaks in every other run.
  return c
      .Under({"strace", "-qq", "-o", "/dev/null", "-E",
              "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "-e",
              "inject=" + syscall + ":error=" + error + ":when=1"})
      .Prepare([](const std::string&) {
        if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) {
          GTEST_SKIP() << "strace is missing or cannot trace here";
        }
      })
      .PosixOnly("strace injects the failures of a Linux host");
}

std::vector<Case> Rows() {
  const std::string bad_name = FatalReport(64, "Bad source or object file name.");
  const Tree loops = {{"loop.exc", Symlink("loop.exc")}, {"loop.exs", Symlink("loop.exs")}};
  // A loop of symbolic links where a file is named: status 2, `out` on
  // standard output and this one diagnostic, then `summary`.
  const auto loop = [&loops](std::string name, std::vector<std::string> args, std::string out,
                             const std::string& diagnostic, const std::string& summary = "") {
    return Case(std::move(name))
        .Args(std::move(args))
        .Files(loops)
        .Stdout(std::move(out))
        .Stderr("compile: error: " + diagnostic + ": " + kLoop + "\n" + summary)
        .Status(2)
        .PosixOnly(kPosixLinks);
  };
  return {
      // The same failure in the words of each mode.
      loop("source_is_a_link_loop", {"loop.exc", "out.exs"}, Banner() + bad_name,
           "cannot open source file 'loop.exc'"),
      loop("check_of_a_link_loop", {"--check", "loop.exc"}, "",
           "cannot open source file 'loop.exc'", "1 error in 1 file\n"),
      loop("list_of_a_link_loop", {"--list", "loop.exs"}, "", "cannot open object file 'loop.exs'"),
      // A new object on a read-only mount: the host's words, not a denial.
      Case("new_object_on_a_read_only_mount")
          .Args({"medical", "ro/out.exs"})
          .Files(With(Medical(), {{"ro", Directory()}}))
          .Under({"unshare", "--mount", "sh", "-c",
                  "mount --bind ro ro && mount -o remount,bind,ro ro && exec \"$@\"", "sh"})
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "RO/OUT.EXS") +
                  FatalReport(75, "Could not create object file."))
          .Stderr("compile: error: cannot create object file 'ro/out.exs': Read-only file system\n")
          .Status(2)
          .RootOnly("to mount a folder read-only, in a mount namespace of the run's own")
          .PosixOnly("a Linux bind mount"),
      // The source is found by reading its folder for another spelling; an
      // interrupted read of the folder is read again, and the run is as
      // without it.
      UnderStrace(
          Case("folder_read_interrupted")
              .Args({"MEDICAL.EXC", "out.exs"})
              .Files(Medical())
              .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "OUT.EXS"))
              .FilesAfter(With(Medical(), {{"out.exs", File(PlainObject(MedicalRules()))}})),
          "getdents64", "EINTR"),
  };
}

class HostWordsTest : public CaseTest {};
TEST_P(HostWordsTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, HostWordsTest, ::testing::ValuesIn(Rows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
