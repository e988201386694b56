// Checking sources through a whole run on the fake platform.
#include "driver/check_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/memory_run.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

TEST(CheckMode, ChecksWithoutBannerOrFiles) {
  FakePlatform fake;
  // The option itself is argument 1, which makes the empty name argument 3. The name b has no dot
  // and is read as b.EXC.
  fake.SetArguments({"--check", "a.exc", "", "b"});
  fake.AddFile("a.exc", "(A)B=AE\r\n");
  fake.AddFile("b.EXC", "(A)B=C\r\n");
  EXPECT_EQ(RunProgram(fake), 1);
  EXPECT_EQ(fake.console_bytes(), "");
  EXPECT_TRUE(fake.files_created().empty());
  // The empty name counts both as a file and as an error, so there are 3 files and 2 errors.
  EXPECT_EQ(fake.diagnostic_bytes(),
            "compile: error: argument 3 is an empty source file name\n"
            "b.EXC:1:6: error: \"C\" cannot stand alone\n(A)B=C\n     ^\n"
            "b.EXC:1:6: note: \"C\" only begins a phoneme name: CH\n"
            "2 errors in 3 files\n");
}

// Each fix writes one byte more. Where the fixed rules would no longer fit
// the store beside even the shortest names, no fix is made: whether a
// source may be fixed does not depend on the names it is compiled under.
TEST(CheckMode, MakesNoFixThatPushesTheRulesPastTheStore) {
  const auto with_rules = [](int count, const std::string& last_pair) {
    std::string source;
    for (int i = 0; i < count; ++i) {
      source += "(a)b" + std::to_string(i) + "=" + std::string(58, 'a') + last_pair + "\r\n";
    }
    return source;
  };
  int count = 300;
  while (RunInMemory({"A.", "."}, "A.", with_rules(count + 1, "f o")).status == 0) ++count;
  for (const int rules : {count, count + 1}) {
    SCOPED_TRACE(rules);
    FakePlatform fake;
    fake.SetArguments({"--check", "--fix", "t.exc"});
    const std::string original = with_rules(rules, "fo");
    fake.AddFile("t.exc", original);
    RunProgram(fake);
    const bool fits = rules == count;
    EXPECT_EQ(fake.file("t.exc"), fits ? with_rules(rules, "f o") : original);
    EXPECT_EQ(fake.diagnostic_bytes().find("t.exc: no fix was made: the fixed rules would need") !=
                  std::string::npos,
              !fits)
        << fake.diagnostic_bytes().substr(0, 300);
  }
}

// The check gives the figure the compile run reports, for the editor's
// status to show beside the text store's.
TEST(CheckMode, GivesTheRunsTotalRamUsed) {
  std::string many;
  for (int i = 0; i < 700; ++i) many += "(PH)ONE=F OW N\r\n";
  const std::string sources[] = {"", "(A)NODE=AE\r\n(PH)ONE=F OW N\r\n", "C\r\n(A)B=\r\n",
                                 "; c\r\n(\xE9)T=AE  IY\r\n", many};
  for (const std::string& source : sources) {
    SCOPED_TRACE(source.substr(0, 40));
    FakePlatform run("a.exc");
    run.AddFile("a.exc", source);
    run.QueueKeyboardLine("");
    ASSERT_EQ(RunProgram(run), 0);
    const std::string& report = run.console_bytes();
    const std::size_t figure = report.find("Total RAM used: ") + 16;
    FakePlatform fake;
    EXPECT_EQ(std::to_string(CheckText(fake, "a.exc", source).ram_used),
              report.substr(figure, report.find(' ', figure) - figure));
  }
}

// The object file in the autoload layout that `source` compiles to, or
// nothing when it does not compile.
std::optional<std::string> AutoloadObjectOf(const std::string& source) {
  FakePlatform fake("src.exc out.exa /A");
  fake.AddFile("src.exc", source);
  if (RunProgram(fake) != 0) return std::nullopt;
  return fake.file("out.exa");
}

// --fix removes a byte order mark, and says what that changes: what it
// says is held against the object files of the source before and after.
TEST(CheckMode, FixRemovesAByteOrderMarkAndSaysWhatTheObjectFileLoses) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Row {
    std::string source;
    std::string effect;  // after "Remove the UTF-8 byte order mark; "
  };
  const std::string first_rule = "the object file changes: its first rule";
  const std::string foreign_record =
      first_rule + ", and in the autoload layout its \"18G\" record of foreign characters";
  const Row rows[] = {
      {bom + "(A)B=AE\r\n(C)D=EH\r\n", foreign_record},
      // Another byte above 127 before a separator keeps the record.
      {bom + "(A)B=AE\r\n(\xC9)=EY\r\n", first_rule},
      {bom + "(A\xC9)B=AE\r\n", first_rule},
      // After the separator a byte turns nothing on.
      {bom + "(A)B=AE\r\n(C)D=\xC9\r\n", foreign_record},
      {bom + ";words\r\n(A)B=AE\r\n", "line 1 becomes a comment"},
      {bom + "\r\n(A)B=AE\r\n", "line 1 becomes an empty line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    FakePlatform fake;
    fake.SetArguments({"--check", "--fix", "src.exc"});
    fake.AddFile("src.exc", row.source);
    EXPECT_EQ(RunProgram(fake), 0);
    const std::string fixed = row.source.substr(bom.size());
    EXPECT_EQ(fake.file("src.exc"), fixed);
    EXPECT_EQ(fake.diagnostic_bytes(),
              "src.exc:1:1: note: fixed: Remove the UTF-8 byte order mark; " + row.effect + "\n");

    const std::optional<std::string> before = AutoloadObjectOf(row.source);
    const std::optional<std::string> after = AutoloadObjectOf(fixed);
    ASSERT_TRUE(after);
    if (row.effect.starts_with(first_rule)) {
      ASSERT_TRUE(before);
      EXPECT_NE(*before, *after);
      const bool record_lost =
          before->find("18G") != std::string::npos && after->find("18G") == std::string::npos;
      EXPECT_EQ(record_lost, row.effect == foreign_record);
    } else {
      EXPECT_FALSE(before) << "the marked line is a malformed rule";
    }
  }
}

// Standard input is "<stdin>", or the name given for it, in every form of
// the diagnostics, also when it cannot be read; never "<stdin>.EXC".
TEST(CheckMode, NamesStandardInputAsGivenInEveryFormat) {
  struct Row {
    std::vector<std::string> arguments;
    std::string place;       // of the finding in the rule
    std::string unreadable;  // of the failed read
  };
  const Row rows[] = {
      {{"-"}, "<stdin>:1:6: error:", "cannot read source file '<stdin>'"},
      {{"--stdin-filename", "typed", "-"}, "typed:1:6: error:", "cannot read source file 'typed'"},
      {{"--diagnostics-format=json", "-"},
       "\"file\":\"<stdin>\"",
       "\"message\":\"cannot read source file '<stdin>'"},
      {{"--diagnostics-format=json", "--stdin-filename=typed", "-"},
       "\"file\":\"typed\"",
       "\"message\":\"cannot read source file 'typed'"},
      {{"--diagnostics-format=sarif", "-"}, "\"uri\":\"%3Cstdin%3E\"", "\"uri\":\"%3Cstdin%3E\""},
      {{"--diagnostics-format=sarif", "--stdin-filename=typed", "-"},
       "\"uri\":\"typed\"",
       "\"uri\":\"typed\""},
  };
  for (const bool unreadable : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::PrintToString(row.arguments) + (unreadable ? " unreadable" : ""));
      FakePlatform fake;
      std::vector<std::string> arguments = row.arguments;
      arguments.insert(arguments.begin(), "--check");
      fake.SetArguments(arguments);
      fake.QueueKeyboardInput("(A)B=TA\r\n");
      if (unreadable) fake.FailNext(Operation::kKeyboardRead, 5);
      EXPECT_EQ(RunProgram(fake), unreadable ? 2 : 1);
      const std::string told = fake.console_bytes() + fake.diagnostic_bytes();
      EXPECT_EQ(told.find(".EXC"), std::string::npos) << told;
      EXPECT_NE(told.find(unreadable ? row.unreadable : row.place), std::string::npos) << told;
    }
  }
}

}  // namespace
}  // namespace syllabra
