/*
 * Holds the rows of ModeTable() against what a whole run of the program does with them. Both tests
 * go through every row, so that a mode added to the table is tested without a change here. RunWith
 * gives each run a fresh fake platform without files, and the results are compared with the row's
 * own fields.
 */
#include "driver/mode_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_program.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

struct ModeRun {
  int status;
  std::string output;
  std::string diagnostics;
};

ModeRun RunWith(std::vector<std::string> arguments) {
  FakePlatform fake;
  fake.SetArguments(std::move(arguments));
  const int status = RunProgram(fake);
  return {status, fake.console_bytes(), fake.diagnostic_bytes()};
}

// "compile MODE --help", wherever the --help stands, shows the mode's flags
// on standard output and ends with status 0, having done nothing else.
TEST(ModeTable, EachModeTellsItsFlags) {
  for (const ModeRow& mode : ModeTable()) {
    const std::string name(mode.name);
    // The second list names a file that is not on the platform, and still no diagnostics may come:
    // the help must win over opening files.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{name, "--help"}, {name, "a.exc", "--help", "-"}}) {
      SCOPED_TRACE(testing::PrintToString(arguments));
      const ModeRun run = RunWith(arguments);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.diagnostics, "");
      EXPECT_TRUE(run.output.starts_with("Usage: COMPILE " + name)) << run.output;
      for (const std::string_view flag : mode.flags) {
        // The line break and two blanks tie the flag to the start of a help line, so a mention
        // elsewhere does not count. FlagNamed must know each flag of the table, since its result
        // is dereferenced.
        EXPECT_NE(run.output.find("\r\n  " + FlagUsage(*FlagNamed(flag))), std::string::npos)
            << flag;
      }
      EXPECT_NE(run.output.find("\r\n  --help "), std::string::npos);
      EXPECT_NE(run.output.find("\r\nExit status: 0 "), std::string::npos);
    }
  }
}

TEST(ModeTable, AWrongFlagOrNoFileEndsWithTheModesStatusOfAWrongUse) {
  for (const ModeRow& mode : ModeTable()) {
    const std::string name(mode.name);
    SCOPED_TRACE(name);
    const ModeRun wrong = RunWith({name, "--bogus"});
    EXPECT_EQ(wrong.status, mode.wrong_usage);
    EXPECT_EQ(wrong.output, "");
    EXPECT_TRUE(wrong.diagnostics.starts_with("compile: error: unknown flag '--bogus' for " + name))
        << wrong.diagnostics;
    const ModeRun alone = RunWith({name, "a.exc"});
    // The run with a file is judged only for modes that take none.
    if (mode.files.empty()) {
      EXPECT_EQ(alone.status, mode.wrong_usage);
      EXPECT_EQ(alone.diagnostics, "compile: error: " + name + " takes no file: 'a.exc'\n");
    }
    // Without a no_files text there is no message to expect from a run without files.
    if (mode.no_files.empty()) continue;
    const ModeRun none = RunWith({name});
    EXPECT_EQ(none.status, mode.wrong_usage);
    EXPECT_EQ(none.diagnostics, "compile: error: " + std::string(mode.no_files) + "\n");
  }
}

}  // namespace
}  // namespace syllabra
