// Checking sources through a whole run on the fake platform.
#include "driver/check_mode.h"

#include <gtest/gtest.h>

#include "driver/run_program.h"
#include "platform/fake_platform.h"

namespace syllabra {
namespace {

TEST(CheckMode, ChecksWithoutBannerOrFiles) {
  FakePlatform fake;
  fake.SetArguments({"--check", "a.exc", "", "b"});
  fake.AddFile("a.exc", "(A)B=AE\r\n");
  fake.AddFile("b.EXC", "(A)B=C\r\n");
  EXPECT_EQ(RunProgram(fake), 1);
  EXPECT_EQ(fake.console_bytes(), "");
  EXPECT_TRUE(fake.files_created().empty());
  EXPECT_EQ(fake.diagnostic_bytes(),
            "compile: error: argument 3 is an empty source file name\n"
            "b.EXC:1:6: error: \"C\" cannot stand alone\n(A)B=C\n     ^\n"
            "b.EXC:1:6: note: \"C\" only begins a phoneme name: CH\n"
            "2 errors in 3 files\n");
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
