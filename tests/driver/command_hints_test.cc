// Runs on the fake platform where the command line is commonly mistaken:
// the hints and warnings on standard error, while standard output and the
// files stay as they were; and the names the host finds to be devices or
// to stand for several files.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "driver/run_helpers.h"

namespace syllabra {
namespace {

using Kind = NameLookup::Kind;

struct HintCase {
  std::string tail;
  std::vector<std::pair<std::string, Kind>> names;  // what stands in the files
  std::string diagnostics;
  int status;
  std::vector<std::string> created;  // a device is written, never created
};

TEST(CommandHints, SayWhatWasMeantOnStandardErrorAlone) {
  const std::string missing = "compile: error: cannot open source file ";
  const std::string ignored =
      " is not an option and is ignored; a file name that holds blanks or commas can be typed "
      "at the prompt\n";
  const HintCase cases[] = {
      // A device or FIFO named without a dot is written as it stands.
      {"medical.exc /dev/null", {{"/dev/null", Kind::kStream}}, "", 0, {}},
      {"medical.exc fifo", {{"fifo", Kind::kStream}}, "", 0, {}},
      {"medical.exc /dev/null", {}, "", 0, {"/dev/null.EXS"}},
      {"medical.exc out", {{"out", Kind::kFile}}, "", 0, {"out.EXS"}},
      {"medical.exc out", {{"out", Kind::kDirectory}}, "", 0, {"out.EXS"}},
      {"medical.exc /dev/null.x", {{"/dev/null.x", Kind::kStream}}, "", 0, {}},
      // One dash where a mode takes two.
      {"-check words.exc",
       {},
       missing + "'-check.EXC': File not found\ncompile: note: did you mean '--check'?\n",
       2,
       {}},
      {"-CHECK words.exc",
       {},
       missing + "'-CHECK.EXC': File not found\ncompile: note: did you mean '--check'?\n",
       2,
       {}},
      {"-check",
       {},
       "compile: error: option '-check' given without a source file name\n"
       "compile: note: did you mean '--check'?\n",
       2,
       {}},
      {"-list a.exs",
       {},
       "compile: error: invalid option '-list' (argument 1); did you mean "
       "'--list'?\n",
       2,
       {}},
      {"-lsp",
       {},
       "compile: error: invalid option '-lsp' (argument 1); did you mean '--lsp'?\n",
       2,
       {}},
      {"medical -version",
       {},
       "compile: error: invalid option '-version' (argument 2); did you "
       "mean '--version'?\n",
       2,
       {}},
      {"medical -x",
       {},
       "compile: error: invalid option '-x' (argument 2); the options are /A, /C, "
       "/H and /?\n",
       2,
       {}},
      // A rule without its bracket is a source name.
      {"NODE=AE",
       {},
       missing + "'NODE=AE.EXC': File not found\ncompile: note: immediate mode needs a "
                 "rule with a \"(\", such as '(A)NODE=AE'; without one, the argument is a source "
                 "file name\n",
       2,
       {}},
      {"nosuch", {}, missing + "'nosuch.EXC': File not found\n", 2, {}},
      // A third argument that is no option.
      {"medical.exc out.exs junk",
       {},
       "compile: warning: argument 3 'junk'" + ignored,
       0,
       {"out.exs"}},
      {"medical.exc my file.exs",
       {},
       "compile: warning: argument 3 'file.exs'" + ignored,
       0,
       {"my.EXS"}},
      {"medical.exc out.exs /C", {}, "", 0, {"out.exs"}},
      // A name that stands for several files differing only in case.
      {"medical out.exs",
       {{"MEDICAL.EXC", Kind::kFile}, {"Medical.Exc", Kind::kFile}, {"medical.exc", Kind::kFile}},
       "compile: warning: source file 'medical.EXC' stands for 3 files that differ only in case: "
       "'MEDICAL.EXC' is read, not 'Medical.Exc' or 'medical.exc'\n",
       0,
       {"out.exs"}},
      {"medical.exc OUT.EXS",
       {{"Out.exs", Kind::kFile}, {"out.exs", Kind::kFile}},
       "compile: warning: object file 'OUT.EXS' stands for 2 files that differ only in case: "
       "'Out.exs' is replaced, not 'out.exs'\n",
       0,
       {"Out.exs"}},
      {"medical.exc out.exs",
       {{"out.exs", Kind::kFile}, {"OUT.EXS", Kind::kFile}},
       "",
       0,
       {"out.exs"}},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.tail);
    FakePlatform fake(c.tail);
    fake.AddFile("medical.exc", MedicalSource());
    fake.AddFile("/dev/x", "");
    for (const auto& [name, kind] : c.names) {
      if (kind == Kind::kStream) fake.AddDevice(name);
      if (kind == Kind::kDirectory) fake.AddDirectory(name);
      if (kind == Kind::kFile) fake.AddFile(name, MedicalSource());
    }
    EXPECT_EQ(RunProgram(fake), c.status);
    EXPECT_EQ(fake.diagnostic_bytes(), c.diagnostics);
    EXPECT_EQ(fake.files_created(), c.created);
    for (const auto& [name, kind] : c.names) {
      if (kind == Kind::kStream) {
        EXPECT_NE(fake.file(name), "") << name << " got the object";
      }
    }
  }
}

}  // namespace
}  // namespace syllabra
