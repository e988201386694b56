// What the fake does of its own beside the contract it shares with the host.
#include "platform/fake/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replace/replace_file.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

const std::string kNewObject = std::string("(A)Bey;\r\x1c\0", 10);

// The temporary file never takes the name of a file that exists: a file
// named like the fake's first temporary, ".compile-0-0", is not written into
// nor removed.
TEST(FakePlatform, AFileNamedLikeTheTemporaryIsLeftAloneWhenTheReplacementFails) {
  FakePlatform fake;
  fake.AddFile("medical.exc", "(A)B=AE\r\n");
  fake.AddFile(".compile-0-0", "bystander");
  fake.FailNext(Operation::kWrite, 72);
  EXPECT_EQ(RaisedErrorNumber([&] { ReplaceFile(fake.files(), "out", kNewObject); }), 72);
  EXPECT_EQ(fake.file(".compile-0-0"), "bystander");
  EXPECT_EQ(fake.file_names(), (std::vector<std::string>{".compile-0-0", "medical.exc"}));
}

TEST(FakePlatform, AFileNamedLikeTheTemporaryIsReplacedByTheNewBytesOnly) {
  FakePlatform fake;
  fake.AddFile("medical.exc", "(A)B=AE\r\n");
  fake.AddFile(".compile-0-0", "old object");
  ReplaceFile(fake.files(), ".compile-0-0", kNewObject);
  EXPECT_EQ(fake.file(".compile-0-0"), kNewObject);
  EXPECT_EQ(fake.file_names(), (std::vector<std::string>{".compile-0-0", "medical.exc"}));
}

}  // namespace
}  // namespace syllabra
