#ifndef COMPILE_TESTS_DRIVER_RUN_HELPERS_H_
#define COMPILE_TESTS_DRIVER_RUN_HELPERS_H_

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/banner.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"
#include "support/expected_output.h"

namespace syllabra {

// What a run printed after the banner, which every run begins with.
inline std::string AfterBanner(const FakePlatform& fake) {
  const std::string& bytes = fake.console_bytes();
  if (bytes.compare(0, kBanner.size(), kBanner) != 0) return "<no banner>" + bytes;
  return bytes.substr(kBanner.size());
}

// A whole run of a mode of its own on the fake, a row of its table: the
// arguments, the files and standard input it is given, and what it must
// write on standard output and error, with its status. It creates no file.
struct ModeRun {
  const char* name;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> files;
  std::string input;
  std::string output;
  std::string diagnostics;
  int status;
};

inline void ExpectModeRun(const ModeRun& row) {
  SCOPED_TRACE(row.name);
  FakePlatform fake;
  fake.SetArguments(row.arguments);
  for (const auto& [name, bytes] : row.files) fake.AddFile(name, bytes);
  fake.QueueKeyboardInput(row.input);
  EXPECT_EQ(RunProgram(fake), row.status);
  EXPECT_EQ(fake.console_bytes(), row.output);
  EXPECT_EQ(fake.diagnostic_bytes(), row.diagnostics);
  EXPECT_TRUE(fake.files_created().empty());
}

}  // namespace syllabra

#endif  // COMPILE_TESTS_DRIVER_RUN_HELPERS_H_
