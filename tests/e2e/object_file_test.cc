// The object file: its bytes in each layout, and how it takes the place of
// a file of that name. It appears complete or not at all, keeps the old
// file's permission bits, writes through a symbolic link and never
// replaces the source.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

// (A)NODE=AE compiled: (A)NODEey;
std::string NodeBytes() { return Bytes({40, 65, 41, 78, 79, 68, 69, 101, 121, 59}); }

const std::string kOldObject = "the object file of an earlier run, longer than any new one\r";
const char kNoPermissionBits[] = "Windows keeps no permission bits";

// A run over node.exc holding `source`; `more_args` follow the source name.
Case Writes(std::string name, std::string source, std::vector<std::string> more_args,
            std::string report, std::string object_file, std::string bytes) {
  std::vector<std::string> args = {"node.exc"};
  args.insert(args.end(), more_args.begin(), more_args.end());
  const Tree before = {{"node.exc", File(std::move(source))}};
  return Case(std::move(name))
      .Args(std::move(args))
      .Files(before)
      .Stdout(Banner() + report)
      .Status(0)
      .FilesAfter(With(before, {{object_file, File(std::move(bytes))}}));
}

std::string NodeReport(std::string object) {
  return Report({"NODE.EXC", ProgressLines({100}), 8, std::move(object)});
}

// One run per layout, to show the file really lands; the layouts' bytes
// for every case stand in the tests of ObjectFileBytes, and the options
// that choose them in the driver's.
std::vector<Case> LayoutRows() {
  const std::string node = "(A)NODE=AE\r\n";
  const std::string foreign = node + "(\xe9)=AE\r\n";  // (\xe9)ey; adds 4
  const std::string foreign_bytes = Bytes({40, 233, 41, 101, 121, 59});
  const std::string foreign_report =
      Report({"NODE.EXC", ProgressLines({50, 100}), 12, "OUT.EXA", true});
  return {
      Writes("plain", node, {"out"}, NodeReport("OUT.EXS"), "out.EXS",
             NodeBytes() + Bytes({13, 28, 0})),
      Writes("chained", node, {"out", "/C"}, NodeReport("OUT.EXH"), "out.EXH",
             NodeBytes() + Bytes({13})),
      Writes("autoload", node, {"out", "/A"}, NodeReport("OUT.EXA"), "out.EXA",
             Bytes({13, 30, 1, 76, 0}) + NodeBytes() + Bytes({13, 28, 0, 1, 85, 0})),
      Writes("autoload_with_foreign_characters", foreign, {"out", "/A"}, foreign_report, "out.EXA",
             Bytes({13, 30, 1, 49, 56, 71, 0, 1, 76, 0}) + NodeBytes() + Bytes({13}) +
                 foreign_bytes + Bytes({13, 28, 0, 1, 85, 0})),
      // Options in position 2: the object name is asked for; no answer
      // takes the default, whose extension is the later option's.
      Writes("chain_then_autoload", node, {"/C", "/A"},
             ObjectPromptAnswered("node.EXA") + NodeReport("NODE.EXA"), "node.EXA",
             Bytes({13, 30, 1, 76, 0}) + NodeBytes() + Bytes({13, 1, 85, 0})),
  };
}

class ObjectLayoutTest : public CaseTest {};
TEST_P(ObjectLayoutTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ObjectLayoutTest, ::testing::ValuesIn(LayoutRows()), CaseTestName);

// A run whose object file cannot take the place of `object`; the whole
// directory stays as it was.
Case Refused(std::string name, std::vector<std::string> more_args, const Tree& other_files,
             std::string object_shown, int number, std::string text) {
  std::vector<std::string> args = {"medical.exc"};
  args.insert(args.end(), more_args.begin(), more_args.end());
  return Case(std::move(name))
      .Args(std::move(args))
      .Files(With({{"medical.exc", File(MedicalSource())}}, other_files))
      .Stdout(Banner() + MedicalReport("MEDICAL.EXC", object_shown) + FatalReport(number, text))
      .Status(2);
}

// A run that replaces an existing entry.
Case Replaces(std::string name, std::vector<std::string> more_args, const Tree& before,
              std::string object_shown, const Tree& after) {
  std::vector<std::string> args = {"medical.exc"};
  args.insert(args.end(), more_args.begin(), more_args.end());
  const Tree source = {{"medical.exc", File(MedicalSource())}};
  return Case(std::move(name))
      .Args(std::move(args))
      .Files(With(source, before))
      .Stdout(Banner() + MedicalReport("MEDICAL.EXC", object_shown))
      .Status(0)
      .FilesAfter(With(With(source, before), after));
}

std::vector<Case> ReplacementRows() {
  const std::string object = PlainObject(MedicalRules());
  const std::string could_not = "Could not create object file.";
  const std::string not_found = "Source file not found.";
  return {
      Replaces("longer_old_file_is_cut", {"out"}, {{"out.EXS", File(kOldObject)}}, "OUT.EXS",
               {{"out.EXS", File(object)}}),
      Replaces("permission_bits_kept_0600", {"out"}, {{"out.EXS", File(kOldObject, 0600)}},
               "OUT.EXS", {{"out.EXS", File(object, 0600)}})
          .PosixOnly(kNoPermissionBits),
      Replaces("permission_bits_kept_0755", {"out"}, {{"out.EXS", File(kOldObject, 0755)}},
               "OUT.EXS", {{"out.EXS", File(object, 0755)}})
          .PosixOnly(kNoPermissionBits),
      // Through a link the file it points to is replaced; the link stays.
      // Of the target's mode, Windows keeps whether it is read-only.
      Replaces(
          "relative_symlink_is_followed", {"out"},
          {{"out.EXS", Symlink("real/target.bin")}, {"real/target.bin", File(kOldObject, 0640)}},
          "OUT.EXS", {{"real/target.bin", File(object, 0640)}}),
      Replaces(
          "absolute_symlink_is_followed", {"out"},
          {{"out.EXS", Symlink("{DIR}/real/target.bin")}, {"real/target.bin", File(kOldObject)}},
          "OUT.EXS", {{"real/target.bin", File(object)}}),
      Replaces("chain_of_symlinks_is_followed", {"out"},
               {{"out.EXS", Symlink("hop.EXS")},
                {"hop.EXS", Symlink("real/target.bin")},
                {"real/target.bin", File(kOldObject)}},
               "OUT.EXS", {{"real/target.bin", File(object)}}),
      Replaces("symlink_in_a_linked_directory", {"linked/out"},
               {{"linked", Symlink("real")}, {"real/out.EXS", File(kOldObject)}}, "LINKED/OUT.EXS",
               {{"real/out.EXS", File(object)}}),

      // The object file never takes the source's place, however it is named.
      Refused("same_name_as_the_source", {"medical.exc"}, {}, "MEDICAL.EXC", 75, could_not),
      Refused("source_name_in_other_case", {"MEDICAL.EXC"}, {}, "MEDICAL.EXC", 75, could_not),
      Refused("source_name_with_dot_slash", {"./medical.exc"}, {}, "./MEDICAL.EXC", 75, could_not),
      Refused("source_name_through_a_directory", {"sub/../medical.exc"}, {{"sub", Directory()}},
              "SUB/../MEDICAL.EXC", 75, could_not),
      Refused("absolute_source_name", {"{DIR}/medical.exc"}, {}, "{DIR_UPPER}/MEDICAL.EXC", 75,
              could_not)
          .PosixOnly(kAbsolutePosixPath),
      Refused("hard_link_to_the_source", {"same.exs"}, {{"same.exs", HardLink("medical.exc")}},
              "SAME.EXS", 75, could_not),
      Refused("symlink_to_the_source", {"link.exs"}, {{"link.exs", Symlink("medical.exc")}},
              "LINK.EXS", 75, could_not),

      // Names that cannot be created.
      Refused("read_only_object", {"out"}, {{"out.EXS", File(kOldObject, 0444)}}, "OUT.EXS", 75,
              could_not),
      Refused("read_only_object_through_a_symlink", {"out"},
              {{"out.EXS", Symlink("target.bin")}, {"target.bin", File(kOldObject, 0444)}},
              "OUT.EXS", 75, could_not),
      Refused("directory_as_object", {"out"}, {{"out.EXS", Directory()}}, "OUT.EXS", 75, could_not),
      Refused("missing_directory", {"nodir/out"}, {}, "NODIR/OUT.EXS", 76, not_found),
      Refused("file_as_directory", {"plain/out"}, {{"plain", File("a file\r\n")}}, "PLAIN/OUT.EXS",
              76, not_found),
  };
}

class ObjectReplacementTest : public CaseTest {};
TEST_P(ObjectReplacementTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ObjectReplacementTest, ::testing::ValuesIn(ReplacementRows()),
                         CaseTestName);

// A write that stores less than it was given, as on a full disk: the run
// ends with error 61, and the directory holds no part of the new file.
// Wine takes the EFBIG of a write past the limit for a general failure,
// error 31, so the runs that reach the limit are for POSIX only. The one
// within it holds under Wine too, with a wineserver already running: one
// that the run started would be bound by the limit as well.
std::vector<Case> DiskFullRows() {
  const Tree source = {{"medical.exc", File(MedicalSource())}};
  const std::string report =
      Banner() + MedicalReport("MEDICAL.EXC", "OUT.EXS") + FatalReport(61, "Disk full.");
  const std::string efbig = "Wine reports a write past RLIMIT_FSIZE as error 31";
  return {
      Case("no_object_file_appears")
          .Args({"medical.exc", "out"})
          .Files(source)
          .Stdout(report)
          .Status(2)
          .FileSizeLimit(10)
          .PosixOnly(efbig),
      Case("old_object_file_stays")
          .Args({"medical.exc", "out"})
          .Files(With(source, {{"out.EXS", File("old\r")}}))
          .Stdout(report)
          .Status(2)
          .FileSizeLimit(10)
          .PosixOnly(efbig),
      Case("nothing_may_be_written")
          .Args({"medical.exc", "out"})
          .Files(With(source, {{"out.EXS", File("old\r", 0600)}}))
          .Stdout(report)
          .Status(2)
          .FileSizeLimit(0)
          .PosixOnly(efbig),
      Case("one_byte_short")
          .Args({"medical.exc", "out"})
          .Files(With(source, {{"out.EXS", Symlink("target.bin")}, {"target.bin", File("old\r")}}))
          .Stdout(report)
          .Status(2)
          .FileSizeLimit(25)
          .PosixOnly(efbig),
      Case("exactly_enough_room")
          .Args({"medical.exc", "out"})
          .Files(source)
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "OUT.EXS"))
          .Status(0)
          .FilesAfter(With(source, {{"out.EXS", File(PlainObject(MedicalRules()))}}))
          .FileSizeLimit(26),
  };
}

class ObjectDiskFullTest : public CaseTest {};
TEST_P(ObjectDiskFullTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ObjectDiskFullTest, ::testing::ValuesIn(DiskFullRows()),
                         CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
