// Checking sources through a whole run on the fake platform.
#include "driver/check_mode.h"

#include <gtest/gtest.h>

#include "driver/run_program.h"
#include "platform/fake_platform.h"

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

}  // namespace
}  // namespace syllabra
