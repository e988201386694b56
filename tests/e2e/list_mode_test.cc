// compile --list with the real binary: object files of every layout back to
// source, damaged and foreign files reported with their offsets on standard
// error, a missing file among others, a file of zeros; nothing is written.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

const char kNotExact1[] = "; not an exact round trip: 1 problem, shown on standard error\r\n";

// `compile --list` over the files of `tree`; the directory stays as it was.
Case Lists(std::string name, Tree tree, std::vector<std::string> files, std::string out,
           std::string err, int status) {
  files.insert(files.begin(), "--list");
  return Case(std::move(name))
      .Args(std::move(files))
      .Files(std::move(tree))
      .Stdout(std::move(out))
      .Stderr(std::move(err))
      .Status(status);
}

std::vector<Case> Rows() {
  const auto rules = MedicalRules();
  const std::string medical = "(A)NODE=AE\r\n(PH)ONE=F OW N\r\n";
  const std::string node = "(A)NODEey;\r";
  return {
      Lists("plain", {{"medical.exs", File(PlainObject(rules))}}, {"medical.exs"},
            ListingHeader("medical.exs", "plain", "2", "medical.exc medical.exs") + medical, "", 0),
      Lists("chained", {{"medical.exh", File(ChainedObject(rules))}}, {"medical.exh"},
            ListingHeader("medical.exh", "chained", "2", "medical.exc medical.exh /C") + medical,
            "", 0),
      Lists("autoload_in_an_exs_name", {{"medical.EXS", File(AutoloadObject(rules))}},
            {"medical.EXS"},
            ListingHeader("medical.EXS", "autoload", "2", "medical.exc medical.EXS /A") + medical,
            "", 0),
      Lists("chained_and_autoload", {{"m.exa", File(ChainedAutoloadObject(rules))}}, {"m.exa"},
            ListingHeader("m.exa", "chained and autoload", "2", "m.exc /C /A") +
                "; then press Enter at the object file prompt, which offers m.EXA\r\n" + medical,
            "", 0),
      Lists("two_files", {{"a.exs", File(PlainObject(rules))}, {"b.exh", File("")}},
            {"a.exs", "b.exh"},
            ListingHeader("a.exs", "plain", "2", "a.exc a.exs") + medical + "\r\n" +
                ListingHeader("b.exh", "chained", "0", "b.exc b.exh /C"),
            "", 0),

      // Damaged and foreign files: every problem with its offset.
      Lists(
          "no_phoneme_code", {{"bad.exs", File(node + "(A)Bef;\r" + Bytes({28, 0}))}}, {"bad.exs"},
          ListingHeader("bad.exs", "plain", "1, and 1 record that is no rule", "bad.exc bad.exs") +
              kNotExact1 +
              "(A)NODE=AE\r\n; offset 11, 7 bytes not listed: byte 102 ('f') is no phoneme "
              "code\r\n;   28 41 29 42 65 66 3B\r\n",
          "bad.exs: error: offset 16: byte 102 ('f') is no phoneme code\n", 1),
      Lists("truncated", {{"cut.exs", File(node + "(PH)ON")}}, {"cut.exs"},
            ListingHeader("cut.exs", "chained", "1, and 1 record that is no rule",
                          "cut.exc cut.exs /C") +
                kNotExact1 +
                "(A)NODE=AE\r\n; offset 11, 6 bytes not listed: record runs to the end of the "
                "file without its CR\r\n;   28 50 48 29 4F 4E\r\n",
            "cut.exs: error: offset 17: record runs to the end of the file without its CR\n", 1),
      Lists("bytes_after_the_end_mark",
            {{"end.exs", File(node + Bytes({28, 0}) + "\x1a\x1a" + node)}}, {"end.exs"},
            ListingHeader("end.exs", "plain", "1", "end.exc end.exs") + kNotExact1 +
                "(A)NODE=AE\r\n; offset 13, 13 bytes not listed: bytes after the end mark\r\n"
                ";   1A 1A 28 41 29 4E 4F 44 45 65 79 3B 0D\r\n",
            "end.exs: error: offset 13: bytes after the end mark\n", 1),
      // A source given by mistake is told by its content, not its name.
      Lists("text_file", {{"notes.txt", File("(A)NODE=AE\r\n")}}, {"notes.txt"}, "",
            "notes.txt: error: this is a source file, not an object file\n", 1),
      Lists("source_file", {{"medical.exc", File(MedicalSource())}}, {"medical.exc"}, "",
            "medical.exc: error: this is a source file, not an object file\n", 1),
      // The rebuild would run beside the object file, which it may not
      // write over when its name is a source's.
      Lists("object_named_like_a_source", {{"t.exc", File(PlainObject(rules))}}, {"t.exc"},
            ListingHeader("t.exc", "plain", "2", "t.exc.exc t.exc") + kNotExact1 + medical,
            "t.exc: error: compiling the listing fails: Fatal error 75: Could not create object "
            "file.\n",
            1),
      // A missing file is reported and the others are still listed.
      Lists("missing_file_among_others", {{"a.exs", File(PlainObject(rules))}},
            {"missing.exs", "a.exs"}, ListingHeader("a.exs", "plain", "2", "a.exc a.exs") + medical,
            "compile: error: cannot open object file 'missing.exs': " +
                Words("No such file or directory", "File not found") + "\n",
            2),
      // A large file of zeros: only the start is read and listed.
      Lists(
          "file_of_zeros", {{"zeros.exs", File(std::string(4 << 20, '\0'))}}, {"zeros.exs"},
          [] {
            std::string out =
                ListingHeader("zeros.exs", "plain or chained, end not read",
                              "0, and 1 record that is no rule", "zeros.exc zeros.exs") +
                kNotExact1 +
                "; offset 0, 65536 bytes not listed: record goes on past the "
                "bytes read\r\n";
            for (int line = 0; line < 32; ++line) {
              out += ";  ";
              for (int i = 0; i < 16; ++i) out += " 00";
              out += "\r\n";
            }
            return out + ";   ... 65024 bytes more\r\n";
          }(),
          "zeros.exs: error: offset 65536: the file goes on past 65536 bytes, more than any "
          "object file holds; the rest is not read\n",
          1),
      Lists("no_file_named", {}, {}, "",
            "compile: error: --list needs object file names: compile --list FILE...\n", 2),
  };
}

class ListModeTest : public CaseTest {};
TEST_P(ListModeTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ListModeTest, ::testing::ValuesIn(Rows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
