// Comparing two versions through a whole run on the fake platform: the
// command line, standard input, what cannot be compared, the formats and
// git's diff driver.
#include "driver/diff_mode.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "driver/run_helpers.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"
#include "support/expected_output.h"

namespace syllabra {
namespace {

const std::string kOld = "; old\r\n(A)NODE=AE\r\n(CORPS)=K AO R\r\n(NAUSEA)=N AO Z IY AX\r\n";
const std::string kNew = "(a)node=ae\r\n(NAUSEA)=N AO SH AX\r\n; new\r\n(SEPSIS)=S EH P S IH S\r\n";

// The exit status tells the outcomes apart: 0 when the two sides compile alike, 1 when they
// differ, 2 when a side cannot be read or the command line is wrong. Under --git-driver, changes
// and sides that cannot be compared also end with 0, because git stops its whole diff when a
// driver fails; only a wrong count of arguments still gives 2.
TEST(DiffMode, WholeRuns) {
  const std::string plain = PlainObject(MedicalRules());
  // In "(A)Bef;" the "e" at offset 4 separates pattern from pronunciation, so the "f" at offset 5
  // is read as a phoneme code and refused. The rows below expect that offset and the byte value
  // 102.
  const std::string damaged = PlainObject({"(A)Bef;"});
  // In the git rows the files are opened under the names git passes, such as /tmp/x_m.exc, but
  // reported under the repository path with a/ or b/ before it. Seven arguments are the usual
  // form, a rename adds the new path and a similarity text, and a path alone means unmerged.
  const ModeRun rows[] = {
      {"every kind of change of two sources",
       {"--diff", "a.exc", "b.exc"},
       {{"a.exc", kOld}, {"b.exc", kNew}},
       "",
       "a.exc:3: removed: (CORPS)=K AO R\n"
       "b.exc:2: changed from a.exc:4: (NAUSEA)=N AO Z IY AX to N AO SH AX\n"
       "b.exc:4: added: (SEPSIS)=S EH P S IH S\n",
       "",
       1},
      {"two that compile alike are quiet",
       {"--diff", "medical.exc", "medical.exs"},
       {{"medical.exc", MedicalSource()}, {"medical.exs", plain}},
       "",
       "",
       "",
       0},
      {"standard input as one side",
       {"--diff", "-", "b.exc"},
       {{"b.exc", kNew}},
       kOld,
       "<stdin>:3: removed: (CORPS)=K AO R\n"
       "b.exc:2: changed from <stdin>:4: (NAUSEA)=N AO Z IY AX to N AO SH AX\n"
       "b.exc:4: added: (SEPSIS)=S EH P S IH S\n",
       "",
       1},
      {"a file named like a flag after --",
       {"--diff", "--", "-a.exc", "-a.exc"},
       {{"-a.exc", kOld}},
       "",
       "",
       "",
       0},
      {"a file that cannot be read; the other is still read",
       {"--diff", "gone.exc", "bad.exc"},
       {{"bad.exc", "(A)=TA\r\n"}},
       "",
       "",
       "compile: error: cannot open source file 'gone.exc': File not found\n"
       "bad.exc:1:5: error: \"TA\" is not a phoneme name\n(A)=TA\n    ^\n    T A\n"
       "bad.exc:1:5: note: two letters written together are read as one phoneme name; write "
       "\"T A\"\n",
       2},
      {"an object file that compile did not write",
       {"--diff", "a.exs", "b.exs"},
       {{"a.exs", plain}, {"b.exs", damaged}},
       "",
       "",
       "b.exs: error: offset 5: byte 102 ('f') is no phoneme code\n",
       2},
      {"one file",
       {"--diff", "a.exc"},
       {{"a.exc", kOld}},
       "",
       "",
       "compile: error: --diff compares two files: compile --diff OLD NEW\n",
       2},
      {"an unknown flag",
       {"--diff", "--color", "a.exc", "b.exc"},
       {},
       "",
       "",
       "compile: error: unknown flag '--color' for --diff; the flags are "
       "--diagnostics-format=FORMAT, --git-driver and --help, and -- before a file whose name "
       "begins with \"-\"\n",
       2},
      {"git's seven arguments: the sides named by the path",
       {"--diff", "--git-driver", "lists/m.exc", "/tmp/x_m.exc", "1234567", "100644", "m.exc",
        "0000000", "100644"},
       {{"/tmp/x_m.exc", kOld}, {"m.exc", kNew}},
       "",
       "a/lists/m.exc:3: removed: (CORPS)=K AO R\n"
       "b/lists/m.exc:2: changed from a/lists/m.exc:4: (NAUSEA)=N AO Z IY AX to N AO SH AX\n"
       "b/lists/m.exc:4: added: (SEPSIS)=S EH P S IH S\n",
       "",
       0},
      {"git: an added file is /dev/null before",
       {"--diff", "--git-driver", "m.exs", "/dev/null", ".", ".", "m.exs", "abc", "100644"},
       {{"m.exs", plain}},
       "",
       "b/m.exs, rule 1: added: (A)NODE=AE\nb/m.exs, rule 2: added: (PH)ONE=F OW N\n",
       "",
       0},
      {"git: a rename names the new path",
       {"--diff", "--git-driver", "old.exc", "o", "1", "100644", "n", "2", "100644", "new.exc",
        "similarity index 90%\n"},
       {{"o", kOld}, {"n", kOld}},
       "",
       "",
       "",
       0},
      {"git: what cannot be compared is reported, and git goes on",
       {"--diff", "--git-driver", "m.exs", "a", "1", "100644", "b", "2", "100644"},
       {{"a", plain}, {"b", damaged}},
       "",
       "",
       "b/m.exs: error: offset 5: byte 102 ('f') is no phoneme code\n",
       0},
      {"git: an unmerged path",
       {"--diff", "--git-driver", "m.exc"},
       {},
       "",
       "m.exc: unmerged, not compared\n",
       "",
       0},
      {"git: another count of arguments",
       {"--diff", "--git-driver", "a", "b"},
       {},
       "",
       "",
       "compile: error: --diff --git-driver takes the 7 arguments git gives a diff driver: path, "
       "old file, old hex, old mode, new file, new hex, new mode\n",
       2},
  };
  for (const ModeRun& row : rows) ExpectModeRun(row);
}

// The document has the shape the manual gives it.
TEST(DiffMode, JsonDocumentOfTheChanges) {
  FakePlatform fake;
  fake.SetArguments({"--diff", "--diagnostics-format=json", "a.exa", "b.exc"});
  // The offsets expected below follow from these records: the first stands at 5 and has 10 bytes,
  // and the second stands at 16, so one further byte lies between their texts. Changing a rule
  // here moves the offsets of those after it.
  fake.AddFile("a.exa", AutoloadObject({"(A)NODEey;", "(CORPS)eKwR;"}));
  fake.AddFile("b.exc", "(A)NODE=EY\r\n(X)=K S\r\n");
  EXPECT_EQ(RunProgram(fake), 1);
  const nlohmann::json document = nlohmann::json::parse(fake.console_bytes());
  // Only an object file has a layout and a foreign record to tell of; the source on the other side
  // gives just its name and kind.
  EXPECT_EQ(
      document["old"],
      nlohmann::json::parse(
          R"({"file": "a.exa", "kind": "object", "layout": "autoload", "foreign_record": false})"));
  EXPECT_EQ(document["new"], nlohmann::json::parse(R"({"file": "b.exc", "kind": "source"})"));
  // The raw string needs its own delimiter, since a pattern such as "(CORPS)" holds a bracket
  // followed by a quote, which would end a plain raw string early. The order of the changes counts
  // in the comparison, the order of keys within an object does not. A removed rule has only an
  // "old" side and an added one only a "new" side.
  const nlohmann::json expected = nlohmann::json::parse(R"json([
    {"kind": "changed", "moved": false,
     "text": "b.exc:1: changed from a.exa, rule 1: (A)NODE=AE to EY",
     "old": {"file": "a.exa", "rule": 1, "offset": 5, "text": "(A)NODE=AE", "pattern": "(A)NODE",
             "pronunciation": "AE"},
     "new": {"file": "b.exc", "rule": 1, "line": 1, "text": "(A)NODE=EY", "pattern": "(A)NODE",
             "pronunciation": "EY"}},
    {"kind": "removed", "text": "a.exa, rule 2: removed: (CORPS)=K AO R",
     "old": {"file": "a.exa", "rule": 2, "offset": 16, "text": "(CORPS)=K AO R",
             "pattern": "(CORPS)", "pronunciation": "K AO R"}},
    {"kind": "added", "text": "b.exc:2: added: (X)=K S",
     "new": {"file": "b.exc", "rule": 2, "line": 2, "text": "(X)=K S", "pattern": "(X)",
             "pronunciation": "K S"}}
  ])json");
  EXPECT_EQ(document["changes"], expected) << document["changes"].dump(2);
}

TEST(DiffMode, SarifResultsAtThePlacesOfTheChanges) {
  FakePlatform fake;
  fake.SetArguments({"--diff", "--diagnostics-format=sarif", "a.exs", "b.exa"});
  fake.AddFile("a.exs", PlainObject(MedicalRules()));
  // Only the first rule is kept, and in the other layout, so the run must report two separate
  // things: the layout differs and the second rule is gone.
  fake.AddFile("b.exa", AutoloadObject({MedicalRules()[0]}));
  EXPECT_EQ(RunProgram(fake), 1);
  const nlohmann::json results = nlohmann::json::parse(fake.console_bytes())["runs"][0]["results"];
  // The test has to stop here on a wrong count, because indexing a constant JSON array past its
  // end is undefined.
  ASSERT_EQ(results.size(), 2u) << results.dump(2);
  EXPECT_EQ(results[0]["ruleId"], "layout");
  EXPECT_EQ(results[0]["level"], "note");
  EXPECT_EQ(results[1]["ruleId"], "removed");
  // A removed rule has no place in the new file, so its result points into the old one. An object
  // file has no lines, so the message below names the rule by its number.
  EXPECT_EQ(results[1]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "a.exs");
  EXPECT_EQ(results[1]["message"]["text"], "a.exs, rule 2: removed: (PH)ONE=F OW N");
}

}  // namespace
}  // namespace syllabra
