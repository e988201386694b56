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
  return c.Under({"strace", "-qq", "-o", "/dev/null", "-e",
                  "inject=" + syscall + ":error=" + error + ":when=1"})
      .Prepare([](const std::string&) {
        if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) {
          GTEST_SKIP() << "strace is missing or cannot trace here";
        }
      })
      .PosixOnly("strace injects the failures of a Linux host");
}

std::vector<Case> Rows() {
  const std::string not_compiled = Banner() + FatalReport(64, "Bad source or object file name.");
  const Tree loops = {{"loop.exc", Symlink("loop.exc")}, {"loop.exs", Symlink("loop.exs")}};
  return {
      // The same failure in the words of each mode.
      Case("source_is_a_link_loop")
          .Args({"loop.exc", "out.exs"})
          .Files(loops)
          .Stdout(not_compiled)
          .Stderr(std::string("compile: error: cannot open source file 'loop.exc': ") + kLoop +
                  "\n")
          .Status(2)
          .PosixOnly(kPosixLinks),
      Case("check_of_a_link_loop")
          .Args({"--check", "loop.exc"})
          .Files(loops)
          .Stderr(std::string("compile: error: cannot open source file 'loop.exc': ") + kLoop +
                  "\n1 error in 1 file\n")
          .Status(2)
          .PosixOnly(kPosixLinks),
      Case("list_of_a_link_loop")
          .Args({"--list", "loop.exs"})
          .Files(loops)
          .Stderr(std::string("compile: error: cannot open object file 'loop.exs': ") + kLoop +
                  "\n")
          .Status(2)
          .PosixOnly(kPosixLinks),
      // Following the object's links is looking at names, not opening a source.
      Case("object_is_a_link_loop")
          .Args({"medical", "loop.exs"})
          .Files(With(Medical(), loops))
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "LOOP.EXS") +
                  FatalReport(64, "Bad source or object file name."))
          .Stderr(std::string("compile: error: looking at 'loop.exs': ") + kLoop + "\n")
          .Status(2)
          .PosixOnly(kPosixLinks),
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
      UnderStrace(Case("folder_read_interrupted")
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
