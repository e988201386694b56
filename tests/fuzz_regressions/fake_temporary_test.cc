// The fake platform's temporary object file never takes the name of a file
// that exists. Found by the run fuzzer's check that no file but the object
// changes: a file named like the fake's first temporary, ".compile-0", was
// written into and then removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_helpers.h"

namespace syllabra {
namespace {

const std::string kNewObject = std::string("(A)Bey;\r\x1c\0", 10);

TEST(FakeTemporary, AFileNamedLikeTheTemporaryIsLeftAloneWhenTheRunFails) {
  FakePlatform fake("medical out");
  fake.AddFile("medical.exc", "(A)B=AE\r\n");
  fake.AddFile(".compile-0", "bystander");
  fake.FailNext(Operation::kWrite, 72);
  EXPECT_EQ(RunProgram(fake), 2);
  EXPECT_EQ(fake.file(".compile-0"), "bystander");
  EXPECT_EQ(fake.file_names(), (std::vector<std::string>{".compile-0", "medical.exc"}));
}

TEST(FakeTemporary, AnObjectNamedLikeTheTemporaryHoldsTheNewBytesOnly) {
  FakePlatform fake("medical .compile-0");
  fake.AddFile("medical.exc", "(A)B=AE\r\n");
  fake.AddFile(".compile-0", "old object");
  EXPECT_EQ(RunProgram(fake), 0);
  EXPECT_EQ(fake.file(".compile-0"), kNewObject);
  EXPECT_EQ(fake.file_names(), (std::vector<std::string>{".compile-0", "medical.exc"}));
}

}  // namespace
}  // namespace syllabra
