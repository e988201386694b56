// How the source and object names are settled: from arguments 1 and 2 or
// from answers on standard input, with the default extensions, the dot
// rules, and names that match existing files but for the case of a to z.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

const std::string kOldObject = "old object file, longer than the new one\r\n";
const char kBackslashSeparates[] = "a backslash separates directories on Windows";

Tree MedicalIn(const std::string& name) { return {{name, File(MedicalSource())}}; }

// A run that compiles the two-rule source, standing in `source_file`, and
// writes the object file `object_file` holding `bytes`. `prompts` is what
// the prompts print, the answers' line ends included; `source_shown` and
// `object_shown` are the names as the report gives them. `other_files` are
// there before the run and, unless replaced by the object, after it.
Case Names(std::string name, std::vector<std::string> args, std::string stdin_bytes,
           const std::string& source_file, const std::string& prompts,
           const std::string& source_shown, const std::string& object_shown,
           const std::string& object_file, std::string bytes, const Tree& other_files = {}) {
  const Tree before = With(MedicalIn(source_file), other_files);
  return Case(std::move(name))
      .Args(std::move(args))
      .Stdin(std::move(stdin_bytes))
      .Files(before)
      .Stdout(Banner() + prompts + MedicalReport(source_shown, object_shown))
      .Status(0)
      .FilesAfter(With(before, {{object_file, File(std::move(bytes))}}));
}

std::vector<Case> Rows() {
  const auto rules = MedicalRules();
  const std::string plain = PlainObject(rules);
  const std::string source_prompt(kSourcePromptAnswered);
  // How names are settled from the arguments and answers stands in the
  // driver's tables; here are the names that need the host: its bytes and
  // separators, real directories and links, and the case of names on disk.
  return {
      // Upper-casing changes a to z alone.
      Names("answer_upper_cased_a_to_z_only", {"medical"}, "ab\xe9z\n", "medical.exc",
            ObjectPromptAnswered("medical.EXS"), "MEDICAL.EXC", "AB\xe9Z.EXS", "AB\xe9Z.EXS", plain)
          .PosixOnly(kByteAbove127),
      // On POSIX a backslash is an ordinary character of a name, so this
      // name has no directory part; the driver's tables hold the other
      // names of this kind.
      Names("dot_in_a_dos_directory_part", {"c:\\sub.dir\\medical", "out"}, "",
            "c:\\sub.dir\\medical", "", "C:\\SUB.DIR\\MEDICAL", "OUT.EXS", "out.EXS", plain)
          .PosixOnly(kBackslashSeparates),
      // On Windows it separates directories, as "/" does.
      Names("backslash_directory_dot_is_no_extension", {"sub.dir\\medical"}, "\n",
            "sub.dir/medical.exc", ObjectPromptAnswered("sub.dir\\medical.EXS"),
            "SUB.DIR\\MEDICAL.EXC", "SUB.DIR\\MEDICAL.EXS", "sub.dir/medical.EXS", plain)
          .WindowsOnly(kBackslashSeparates),
      Names("dot_backslash_keeps_the_base_name", {".\\medical.exc"}, "\n", "medical.exc",
            ObjectPromptAnswered(".\\medical.EXS"), ".\\MEDICAL.EXC", ".\\MEDICAL.EXS",
            "medical.EXS", plain)
          .WindowsOnly(kBackslashSeparates),
      Names("dot_in_a_directory_part_is_no_extension", {"sub.dir/medical", "out"}, "",
            "sub.dir/medical.exc", "", "SUB.DIR/MEDICAL.EXC", "OUT.EXS", "out.EXS", plain),
      Names("directory_dot_does_not_end_the_base_name", {"sub.dir/medical"}, "\n",
            "sub.dir/medical.exc", ObjectPromptAnswered("sub.dir/medical.EXS"),
            "SUB.DIR/MEDICAL.EXC", "SUB.DIR/MEDICAL.EXS", "sub.dir/medical.EXS", plain),
      Names("object_name_in_a_dotted_directory_gets_the_extension", {"medical", "sub.dir/out"}, "",
            "medical.exc", "", "MEDICAL.EXC", "SUB.DIR/OUT.EXS", "sub.dir/out.EXS", plain,
            {{"sub.dir", Directory()}}),
      Names("answer_in_a_dotted_directory", {}, "sub.dir/medical\n\n", "sub.dir/medical.exc",
            source_prompt + ObjectPromptAnswered("SUB.DIR/MEDICAL.EXS"), "SUB.DIR/MEDICAL.EXC",
            "SUB.DIR/MEDICAL.EXS", "sub.dir/MEDICAL.EXS", plain),
      Names("dot_slash_keeps_the_base_name", {"./medical.exc"}, "\n", "medical.exc",
            ObjectPromptAnswered("./medical.EXS"), "./MEDICAL.EXC", "./MEDICAL.EXS", "medical.EXS",
            plain),
      Names("dot_dot_slash_keeps_the_base_name", {"../work/medical.exc"}, "\n", "medical.exc",
            ObjectPromptAnswered("../work/medical.EXS"), "../WORK/MEDICAL.EXC",
            "../WORK/MEDICAL.EXS", "medical.EXS", plain),
      // Redirected output keeps every byte of a name, control characters
      // too; only a terminal is shown them escaped.
      Names("control_characters_of_a_name_kept_when_redirected", {"a\x1b[2Jb"}, "\n",
            "a\x1b[2Jb.exc", ObjectPromptAnswered("a\x1b[2Jb.EXS"), "A\x1b[2JB.EXC",
            "A\x1b[2JB.EXS", "a\x1b[2Jb.EXS", plain)
          .PosixOnly("Windows allows no control characters in file names"),
      // Names resolve as the case-insensitive file system of DOS did.
      Names("mixed_case_name_finds_the_source", {"MeDiCaL", "out"}, "", "medical.exc", "",
            "MEDICAL.EXC", "OUT.EXS", "out.EXS", plain),
      Names("existing_object_of_other_case_is_replaced", {"medical"}, "\n", "medical.exc",
            ObjectPromptAnswered("medical.EXS"), "MEDICAL.EXC", "MEDICAL.EXS", "medical.exs", plain,
            {{"medical.exs", File(kOldObject)}}),
      Names("object_argument_matches_existing_file", {"medical", "OUT"}, "", "medical.exc", "",
            "MEDICAL.EXC", "OUT.EXS", "out.exs", plain, {{"out.exs", File(kOldObject)}}),
      Names("directory_parts_resolve_too", {"SUB/MEDICAL", "SUB/OUT"}, "", "sub/medical.exc", "",
            "SUB/MEDICAL.EXC", "SUB/OUT.EXS", "sub/OUT.EXS", plain),
      Names("source_through_a_symlink", {"link", "out"}, "", "medical.exc", "", "LINK.EXC",
            "OUT.EXS", "out.EXS", plain, {{"link.exc", Symlink("medical.exc")}}),
      // A "/" with a further "/" begins an absolute path, not an option.
      Names("absolute_object_name_takes_no_prompt", {"medical", "{DIR}/out"}, "", "medical.exc", "",
            "MEDICAL.EXC", "{DIR_UPPER}/OUT.EXS", "out.EXS", plain)
          .PosixOnly(kAbsolutePosixPath),
      Names("absolute_source_name", {"{DIR}/medical"}, "\n", "medical.exc",
            ObjectPromptAnswered("{DIR}/medical.EXS"), "{DIR_UPPER}/MEDICAL.EXC",
            "{DIR_UPPER}/MEDICAL.EXS", "medical.EXS", plain)
          .PosixOnly(kAbsolutePosixPath),
      Names("absolute_names_with_chain", {"{DIR}/medical", "{DIR}/out", "/C"}, "", "medical.exc",
            "", "{DIR_UPPER}/MEDICAL.EXC", "{DIR_UPPER}/OUT.EXH", "out.EXH", ChainedObject(rules))
          .PosixOnly(kAbsolutePosixPath),
      // A name found regardless of case that stands for several files: the
      // first in byte order is taken, and a warning names it and the others.
      Names("several_spellings_of_the_source", {"medical", "out"}, "", "medical.exc", "",
            "MEDICAL.EXC", "OUT.EXS", "out.EXS", plain,
            {{"MEDICAL.EXC", File(MedicalSource())}, {"Medical.Exc", File(MedicalSource())}})
          .Stderr("compile: warning: source file 'medical.EXC' stands for 3 files that differ "
                  "only in case: 'MEDICAL.EXC' is read, not 'Medical.Exc' or 'medical.exc'\n")
          .PosixOnly("Windows names ignore case, so one name has one spelling"),
      // Runs that end with a fatal error.
      // An answer that no text of the run could hold ends it with error 14,
      // from a long line or from an input without end.
      Case("answer_too_long_for_the_text_store")
          .Args({"medical"})
          .Stdin(std::string(40000, 'o') + "\n")
          .Files(MedicalIn("medical.exc"))
          .Stdout(Banner() + "Object file [medical.EXS]: " + FatalReport(14))
          .Status(2),
      Case("endless_answer_from_dev_zero")
          .StdinFrom("/dev/zero")
          .Files(MedicalIn("medical.exc"))
          .Stdout(Banner() + "Source file [.EXC]: " + FatalReport(14))
          .Status(2),
      Case("absolute_path_is_no_autoload_option")
          .Args({"medical", "/A/x"})
          .Files(MedicalIn("medical.exc"))
          .Stdout(Banner() + MedicalReport("MEDICAL.EXC", "/A/X.EXS") +
                  FatalReport(76, "Source file not found."))
          .Status(2)
          .PosixOnly(kAbsolutePosixPath),
      Case("directory_as_source_name")
          .Args({"medical", "out"})
          .Files({{"medical.exc", Directory()}})
          .Stdout(Banner() + FatalReport(75, "Could not create object file."))
          .Status(2),
  };
}

class FileNamesTest : public CaseTest {};
TEST_P(FileNamesTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, FileNamesTest, ::testing::ValuesIn(Rows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
