// Testing sources against a file of expectations through a whole run on
// the fake platform, and an expectation file as the editor's check sees it.
#include "driver/test_mode.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/run_helpers.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

const std::string kSource = "; s\r\n(ASTHMA)=AE Z M AX\r\n(NAUSEA)=N AO Z IY AX\r\n";

TEST(TestMode, WholeRuns) {
  // The first expectation holds although it is in lower case; the second differs from the source's
  // rule in its phonemes. Every run over this text therefore ends with "1 passed, 1 failed" and
  // status 1.
  const std::string failing = "(asthma)=ae z m ax\r\n(NAUSEA)=N AO SH AX\r\n";
  const std::string nausea_failure =
      "t.ext:2:1: error: the rule for (NAUSEA) compiles to N AO Z IY AX, not to the expected N "
      "AO SH AX\n(NAUSEA)=N AO SH AX\n^\nm.exc:3:1: note: the rule\n(NAUSEA)=N AO Z IY AX\n^\n";
  // Status 0 means that all expectations hold, 1 that one failed, and 2 that the command line or
  // one of the files could not be used. The 2 also stands when the expectations pass: with
  // gone.exs absent and (A)=TA not compiling, (ASTHMA) is still tested, giving "1 passed, 0
  // failed". In the row with a source on the command line, the gone.exc that the file names does
  // not exist, and the silent run shows that it is not asked for.
  const ModeRun rows[] = {
      {"every expectation holds: quiet",
       {"--test", "t.ext", "m.exc"},
       {{"t.ext", "(asthma)=ae z m ax\r\n"}, {"m.exc", kSource}},
       "",
       "",
       "",
       0},
      {"a failed expectation, with the rule's place, and the summary",
       {"--test", "t.ext", "m.exc"},
       {{"t.ext", failing}, {"m.exc", kSource}},
       "",
       "",
       nausea_failure + "1 passed, 1 failed\n",
       1},
      {"the sources the file names, beside it",
       {"--test", "lists/t.ext"},
       {{"lists/t.ext", "; sources: m.exc\r\n" + failing}, {"lists/m.exc", kSource}},
       "",
       "",
       "lists/t.ext:3:1: error: the rule for (NAUSEA) compiles to N AO Z IY AX, not to the "
       "expected N AO SH AX\n(NAUSEA)=N AO SH AX\n^\nlists/m.exc:3:1: note: the rule\n"
       "(NAUSEA)=N AO Z IY AX\n^\n1 passed, 1 failed\n",
       1},
      {"sources on the command line go before those the file names",
       {"--test", "t.ext", "m.exc"},
       {{"t.ext", "; sources: gone.exc\r\n(ASTHMA)=AE Z M AX\r\n"}, {"m.exc", kSource}},
       "",
       "",
       "",
       0},
      {"standard input, named for the diagnostics and the sources",
       {"--test", "--stdin-filename", "t.ext", "-", "m.exc"},
       {{"m.exc", kSource}},
       failing,
       "",
       nausea_failure + "1 passed, 1 failed\n",
       1},
      {"no sources",
       {"--test", "t.ext"},
       {{"t.ext", "(A)=AE\r\n"}},
       "",
       "",
       "compile: error: t.ext names no sources: name them after it, or in a comment \"; "
       "sources: NAME...\" before its first expectation\n",
       2},
      {"no file of expectations",
       {"--test"},
       {},
       "",
       "",
       "compile: error: --test needs a file of expectations: compile --test EXPECTATIONS "
       "[SOURCE...]\n",
       2},
      {"a file of expectations that cannot be read",
       {"--test", "t.ext", "m.exc"},
       {{"m.exc", kSource}},
       "",
       "",
       "compile: error: cannot open file of expectations 't.ext': File not found\n",
       2},
      {"a source that cannot be read, and one whose rule does not compile",
       {"--test", "t.ext", "gone.exs", "m.exc"},
       {{"t.ext", "(ASTHMA)=AE Z M AX\r\n"}, {"m.exc", "(ASTHMA)=AE Z M AX\r\n(A)=TA\r\n"}},
       "",
       "",
       "compile: error: cannot open object file 'gone.exs': File not found\n"
       "m.exc:2:5: error: \"TA\" is not a phoneme name\n(A)=TA\n    ^\n    T A\n"
       "m.exc:2:5: note: two letters written together are read as one phoneme name; write \"T "
       "A\"\n1 passed, 0 failed\n",
       2},
      {"warnings turned off",
       {"--test", "-Wno-several-rules", "t.ext", "m.exc", "n.exc"},
       {{"t.ext", "(ASTHMA)=AE Z M AX\r\n"}, {"m.exc", kSource}, {"n.exc", kSource}},
       "",
       "",
       "",
       0},
      {"a kind of warning of --check's",
       {"--test", "-Wno-duplicate-rule", "t.ext"},
       {},
       "",
       "",
       "compile: error: unknown kind of warning 'duplicate-rule' in '-Wno-duplicate-rule'; the "
       "kinds are duplicate-expectation and several-rules\n",
       2}};
  // Each row gets a fake of its own, and its checks do not stop the test, so one failing row does
  // not hide the next.
  for (const ModeRun& row : rows) ExpectModeRun(row);
}

// As --check's: gcc's shape, the note in the source's file.
TEST(TestMode, JsonDocumentOfTheFindings) {
  FakePlatform fake;
  fake.SetArguments({"--test", "--diagnostics-format=json", "t.ext", "m.exc"});
  fake.AddFile("t.ext", "(NAUSEA)=N AO SH AX\r\n");
  fake.AddFile("m.exc", kSource);
  // The format changes where the findings go, standard output in place of standard error, but not
  // the status for a failed expectation.
  EXPECT_EQ(RunProgram(fake), 1);
  EXPECT_EQ(fake.diagnostic_bytes(), "");
  const nlohmann::json document = nlohmann::json::parse(fake.console_bytes());
  // The note must be nested in its finding, not listed as a second element. The check has to stop
  // the test, because indexing a const array past its end is undefined.
  ASSERT_EQ(document.size(), 1u);
  EXPECT_EQ(document[0]["kind"], "error");
  EXPECT_EQ(document[0]["code"], "pronounced-otherwise");
  EXPECT_EQ(document[0]["locations"][0]["caret"]["file"], "t.ext");
  // The whole object is compared, so a missing or an additional key fails as well as a wrong
  // number.
  EXPECT_EQ(document[0]["children"][0]["locations"][0]["caret"],
            nlohmann::json::parse(R"({"file": "m.exc", "line": 3, "column": 1,
                                      "display-column": 1, "byte-column": 1})"));
}

TEST(CheckExpectationText, TheFindingsStandOnTheFilesOwnLines) {
  FakePlatform fake;
  fake.AddFile("/work/m.exc", "(ASTHMA)=AE Z M AX\r\n(A)=TA\r\n");
  // Calls the check directly, without a run. The sources are named without a folder and looked for
  // beside the given path, in /work; one has a rule that does not compile and the other does not
  // exist.
  const CheckedSource checked = CheckExpectationText(
      fake, "/work/t.ext",
      "; sources: m.exc gone.exc\r\n(ASTHMA)=AE Z M\r\n(ASTHMA)=AE Z M AX\r\n(B)=XA\r\n");
  EXPECT_FALSE(checked.is_source);
  std::vector<std::string> found;
  // Flattens each finding to "line code: message", with " | line message" for each note, so that
  // one comparison covers the order, the places and the texts.
  for (const Finding& finding : checked.findings) {
    std::string line = std::to_string(finding.line) + " " + finding.code + ": " + finding.message;
    for (const FindingNote& note : finding.notes) {
      line += " | " + std::to_string(note.line) + " " + note.message;
    }
    found.push_back(line);
  }
  EXPECT_EQ(found, (std::vector<std::string>{
                       "1 unknown-phoneme: /work/m.exc:2:5: \"TA\" is not a phoneme name",
                       "1 unreadable: cannot open source file '/work/gone.exc': File not found",
                       "2 pronounced-otherwise: the rule for (ASTHMA) compiles to AE Z M AX, not "
                       "to the expected AE Z M | 0 /work/m.exc:1:1: the rule",
                       "3 duplicate-expectation: a second expectation for the pattern (ASTHMA); "
                       "the first is on line 2 | 2 the first expectation",
                       "4 unknown-phoneme: \"XA\" is not a phoneme name"}));
}

}  // namespace
}  // namespace syllabra
