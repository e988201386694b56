/*
 * Exercises WriteObjectFile on a fake platform: old content is replaced whole, and an existing
 * source is refused with error 75 under whatever name it is reached. Each case starts from a new
 * FakePlatform, writes through WriteError, which turns a raised error into its number, and then
 * looks at the files left in the fake. The source is handed over as a file identity taken before
 * the write, not as a name.
 */
#include "object/write_object_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/platform.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

std::optional<FileIdentity> IdentityOf(FakePlatform& fake, const std::string& name) {
  return fake.files().OpenForReading(name)->identity();
}

// Gives 0 when nothing is raised. Leaving out the source passes no identity, as for a write that
// has none to compare with.
int WriteError(FakePlatform& fake, const std::string& object,
               const std::optional<FileIdentity>& source = std::nullopt) {
  return RaisedErrorNumber([&] { WriteObjectFile(fake.files(), object, source, "new bytes"); });
}

TEST(WriteObjectFile, ReplacesTheObjectFileWhole) {
  FakePlatform fake;
  // The old content is 27 bytes and the new 9, so a write over it without truncation would leave a
  // visible tail.
  fake.AddFile("out.exs", "old and much longer content");
  EXPECT_EQ(WriteError(fake, "out.exs"), 0);
  EXPECT_EQ(fake.file("out.exs"), "new bytes");
  EXPECT_EQ(fake.file_names(), std::vector<std::string>{"out.exs"});
}

// Never a source, through any name that can be found.
TEST(WriteObjectFile, NeverReplacesASource) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> setup;
    const char* object;
    // False where other.exc is the file at stake, which then has to keep its content too.
    bool is_the_source;
  };
  const Case cases[] = {
      {"the source in other case", [](FakePlatform&) {}, "MEDICAL.EXC", true},
      {"the source through a hard link",
       [](FakePlatform& f) { f.AddHardLink("medical.exc", "medical.exs"); }, "medical.exs", true},
      {"another source", [](FakePlatform& f) { f.AddFile("other.exc", "(B)C=AE\r\n"); },
       "other.exc", false},
      {"another source through a hard link",
       [](FakePlatform& f) {
         f.AddFile("other.exc", "(B)C=AE\r\n");
         f.AddHardLink("other.exc", "other.exs");
       },
       "other.exs", false},
      {"another source through a symbolic link",
       [](FakePlatform& f) {
         f.AddFile("other.exc", "(B)C=AE\r\n");
         f.AddSymbolicLink("other.exs", "other.exc");
       },
       "other.exs", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.AddFile("medical.exc", "(A)B=AE\r\n");
    c.setup(fake);
    // The identity is that of medical.exc in each row, so for other.exc it does not match and the
    // refusal has to come from something else.
    EXPECT_EQ(WriteError(fake, c.object, IdentityOf(fake, "medical.exc")), 75);
    EXPECT_EQ(fake.file("medical.exc"), "(A)B=AE\r\n");
    if (!c.is_the_source) {
      EXPECT_EQ(fake.file("other.exc"), "(B)C=AE\r\n");
    }
    // The refusal comes before any byte is written, even to a temporary file.
    EXPECT_EQ(fake.operation_count(Operation::kWrite), 0u);
  }
  FakePlatform fresh;
  EXPECT_EQ(WriteError(fresh, "new.exc"), 0) << "a new file of such a name may be made";
}

}  // namespace
}  // namespace syllabra
