/*
 * Runs small rule tables through CompileAll on a fake platform and compares the exact console
 * text, cursor moves and errors. CompileRules builds a new platform, store and table for its run,
 * so runs share no state, and MedicalExcReport builds the text expected for the default names. A
 * table has to be filled before CompileAll sees it. The malformed-rule test fills its own, because
 * it looks at the table and the partial console after the throw.
 */
#include "source/compile_all.h"

#include <gtest/gtest.h>

#include "compiler/rule_syntax_error.h"
#include "platform/fake/platform.h"
#include "support/expected_output.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

TEST(ProgressLine, RightAlignsThePercentageInSevenCharacters) {
  EXPECT_EQ(ProgressLine(0), "      0% complete.");
  EXPECT_EQ(ProgressLine(50), "     50% complete.");
  EXPECT_EQ(ProgressLine(100), "    100% complete.");
}

struct RunResult {
  std::string console;
  std::size_t cursor_moves;
};

// The default names are the ones MedicalExcReport expects, so a test that passes other names has
// to spell out its expected text itself.
RunResult CompileRules(const std::vector<std::string>& rules, bool autoload = false,
                       const std::string& source = "medical.exc",
                       const std::string& object = "medical.EXS", bool on_terminal = true) {
  FakePlatform fake;
  fake.SetOutputIsTerminal(on_terminal);
  TextStore store;
  ExceptionTable table(store);
  for (const std::string& rule : rules) {
    // slot(count()) is the free slot just past the kept rules. KeepNextSlot then counts it, so the
    // next pass writes to a new slot instead of over this one.
    table.slot(table.count()).Assign(rule);
    table.KeepNextSlot();
  }
  CompileContext context;
  CompileAll(table, {source, object, autoload}, context, store, fake.console());
  return {fake.console_bytes(), fake.cursor_moves()};
}

// The report of a run over medical.exc into medical.EXS.
std::string MedicalExcReport(const std::string& progress, int ram, bool note = false) {
  return Report({"MEDICAL.EXC", progress, ram, "MEDICAL.EXS", note});
}

TEST(CompileAll, ReportsProgressAndTheMemoryTotal) {
  EXPECT_EQ(CompileRules({"(A)NODE=AE", "(PH)ONE=F OW N"}).console,
            MedicalExcReport(ProgressLines({50, 100}), 18));
  // An empty table gives no progress line at all, yet the report still shows a total of 0.
  EXPECT_EQ(CompileRules({}).console, MedicalExcReport("", 0));
  EXPECT_EQ(CompileRules({}).cursor_moves, 0u);
  EXPECT_EQ(CompileRules({"c"}).console, MedicalExcReport(ProgressLines({100}), 2));
  // Percentages are rounded down: after one of three rules 100/3 shows as 33, after two 200/3
  // shows as 66. Each "C" adds 2 bytes, hence 6.
  EXPECT_EQ(CompileRules({"C", "C", "C"}).console,
            MedicalExcReport(ProgressLines({33, 66, 100}), 6));
  const std::vector<std::string> seven(7, "(A)B=AE");
  EXPECT_EQ(CompileRules(seven).console,
            MedicalExcReport(ProgressLines({14, 28, 42, 57, 71, 85, 100}), 35));
  // The cursor moves once per rule, not once per run.
  EXPECT_EQ(CompileRules(seven).cursor_moves, 7u);
  // Redirected output gets no cursor work.
  EXPECT_EQ(CompileRules(seven, false, "medical.exc", "medical.EXS", false).cursor_moves, 0u);
}

TEST(CompileAll, ShowsControlCharactersOfTheNamesOnlyOnATerminal) {
  const std::string source = "a\x1b[2J\tb\x9b\x7f\xa0.exc";
  // The explicit length 4 keeps the trailing NUL, which would otherwise end the string early and
  // leave ^@ untested.
  const std::string object("o\r\n\0", 4);
  // ESC becomes ^[, DEL becomes ^? and byte 9b becomes a backslash and x9b, while the tab and byte
  // a0 pass unchanged. The x9b stays in lower case, so the upper-casing must not touch the escaped
  // text.
  const std::string shown_source("A^[[2J\tB\\x9b^?\xa0.EXC");
  EXPECT_EQ(CompileRules({}, false, source, object, true).console,
            "\r\nCompiling " + shown_source + "...\r\n\r\n    Total RAM used: 0 bytes.\r\n" +
                "    Writing object file to O^M^J^@.\r\n");
  EXPECT_EQ(CompileRules({}, false, source, object, false).console,
            "\r\nCompiling " + UpperCased(source) + "...\r\n\r\n    Total RAM used: 0 bytes.\r\n" +
                "    Writing object file to " + UpperCased(object) + ".\r\n");
}

TEST(CompileAll, ShowsTheProgressOfLargeTables) {
  const auto percents_of = [](std::size_t n) {
    const std::string console = CompileRules(std::vector<std::string>(n, "C")).console;
    std::vector<int> percents;
    for (std::size_t at = console.find("% complete."); at != std::string::npos;
         at = console.find("% complete.", at + 1)) {
      // The number fills the seven characters before the percent sign, and stoi skips the leading
      // spaces.
      percents.push_back(std::stoi(console.substr(at - 7, 7)));
    }
    return percents;
  };
  const auto p150 = percents_of(150);
  // Rule k of 150 shows 100k/150 rounded down: 0.67, 1.33, 2, 2.67 and 3.33 give 0, 1, 2, 2, 3.
  EXPECT_EQ(std::vector<int>(p150.begin(), p150.begin() + 5), (std::vector<int>{0, 1, 2, 2, 3}));
  const auto p100 = percents_of(100);
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(p100[k - 1], k);
  const auto p2001 = percents_of(2001);
  // Index 19 is the 20th rule: 2000/2001 is still 0, and the 21st, with 2100/2001, is the first to
  // show 1.
  EXPECT_EQ(p2001[19], 0);
  EXPECT_EQ(p2001[20], 1);
  EXPECT_EQ(p2001.back(), 100);
}

TEST(CompileAll, NotesForeignCharactersOnlyForAutoload) {
  EXPECT_EQ(CompileRules({"(\xe9)B=AE"}, true).console,
            MedicalExcReport(ProgressLines({100}), 5, true));
  EXPECT_EQ(CompileRules({"(\xe9)B=AE"}, false).console, MedicalExcReport(ProgressLines({100}), 5));
  // The foreign character stands after the equals sign here, which does not call for the note even
  // with autoload.
  EXPECT_EQ(CompileRules({"(A)B=\xe9"}, true).console, MedicalExcReport(ProgressLines({100}), 5));
  // A later rule turns it on for the run.
  EXPECT_EQ(CompileRules({"(A)B=AE", "(\xe9)B=AE"}, true).console,
            MedicalExcReport(ProgressLines({50, 100}), 10, true));
}

TEST(CompileAll, ShowsTheNamesUpperCased) {
  const std::string console = CompileRules({}, false, "dir.x/Medical.exc", "out.exs").console;
  EXPECT_NE(console.find("Compiling DIR.X/MEDICAL.EXC..."), std::string::npos);
  EXPECT_NE(console.find("Writing object file to OUT.EXS."), std::string::npos);
}

TEST(CompileAll, StopsAtTheFirstMalformedRuleAndNumbersItInTheTable) {
  FakePlatform fake;
  TextStore store;
  ExceptionTable table(store);
  for (const std::string rule : {"(A)B=AE", "(A)B=AE", "(a)b=ta", "(A)B=AE"}) {
    table.slot(table.count()).Assign(rule);
    table.KeepNextSlot();
  }
  CompileContext context;
  try {
    CompileAll(table, {"s.exc", "s.exs", false}, context, store, fake.console());
    FAIL() << "compiled";
  } catch (const RuleSyntaxError& error) {
    // The number counts from 1, so the rule in slot 2 is reported as 3. Its text comes back as it
    // was written, in lower case.
    EXPECT_EQ(error.exception_number(), 3);
    EXPECT_EQ(error.rule(), "(a)b=ta");
  }
  // Two of four rules give 25 and 50. The failing rule prints no line of its own, and neither the
  // memory total nor the object line follows.
  EXPECT_EQ(fake.console_bytes(), "\r\nCompiling S.EXC...\r\n" + ProgressLines({25, 50}));
  EXPECT_EQ(table.slot(3).value(), "(A)B=AE") << "later rules stay uncompiled";
}

}  // namespace
}  // namespace syllabra
