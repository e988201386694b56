/*
 * Checks the WriteObjectFile that takes its source by name: the object is replaced as a whole or,
 * when a step fails, keeps its old bytes with no temporary file beside it. Faults are planted in a
 * FakePlatform, the write runs through WriteError, and the error number and remaining files are
 * compared.
 */
#include "output/write_object_file.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

int WriteError(FakePlatform& fake, const std::string& object, const std::string& source) {
  return RaisedErrorNumber([&] { WriteObjectFile(fake.files(), object, source, "new bytes"); });
}

TEST(WriteObjectFile, ReplacesTheObjectFileWhole) {
  FakePlatform fake;
  fake.AddFile("out.exs", "old and much longer content");
  // The fake holds no src.exc, so a source that cannot be found does not stop the write.
  EXPECT_EQ(WriteError(fake, "out.exs", "src.exc"), 0);
  EXPECT_EQ(fake.file("out.exs"), "new bytes");
  EXPECT_EQ(fake.file_names(), std::vector<std::string>{"out.exs"});
}

TEST(WriteObjectFile, KeepsTheOldObjectFileWhenAnyStepFails) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> fault;
    int number;
  };
  // The raised number is not always the planted one: a create failing with 5 gives 75 and a commit
  // failing with 6 gives 52, while a write failing with 72 keeps it. Free space of 4 is less than
  // the 9 new bytes.
  const Case cases[] = {
      {"disk full", [](FakePlatform& f) { f.SetFreeSpace(4); }, 61},
      {"no room at all", [](FakePlatform& f) { f.SetFreeSpace(0); }, 61},
      {"failed create", [](FakePlatform& f) { f.FailNext(Operation::kCreate, 5); }, 75},
      {"failed write", [](FakePlatform& f) { f.FailNext(Operation::kWrite, 72); }, 72},
      {"failed close", [](FakePlatform& f) { f.FailNext(Operation::kCommit, 6); }, 52},
      {"read-only object", [](FakePlatform& f) { f.SetReadOnly("out.exs"); }, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.AddFile("out.exs", "old");
    // Planted only after the old file is in place, so that the fault meets the write under test.
    c.fault(fake);
    EXPECT_EQ(WriteError(fake, "out.exs", "src.exc"), c.number);
    EXPECT_EQ(fake.file("out.exs"), "old");
    EXPECT_EQ(fake.file_names(), std::vector<std::string>{"out.exs"}) << "no temporary is left";
  }
}

TEST(WriteObjectFile, NeverReplacesTheSource) {
  FakePlatform fake;
  fake.AddFile("medical.exc", "(A)B=AE\r\n");
  EXPECT_EQ(WriteError(fake, "MEDICAL.EXC", "medical.exc"), 75);
  EXPECT_EQ(fake.file("medical.exc"), "(A)B=AE\r\n");
  // Refused before even a temporary file is created.
  EXPECT_EQ(fake.operation_count(Operation::kCreate), 0u);
}

}  // namespace
}  // namespace syllabra
