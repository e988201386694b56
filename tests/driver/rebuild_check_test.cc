/*
 * Checks what comes back when a listing is compiled again and held against given object bytes: the
 * same bytes, other bytes, a rule that does not compile, or too many rules for the store.
 */
#include "driver/rebuild_check.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/memory_run.h"

namespace syllabra {
namespace {

RebuildCommand Plain() {
  RebuildCommand command;
  command.source = "medical.exc";
  command.object = "medical.exs";
  command.listed = "medical.exs";
  return command;
}

// A listing that compiles to the listed bytes is an exact round trip; any
// other is told why, in a few words.
TEST(RebuildFromListing, TellsAnExactRoundTripFromEveryOtherOutcome) {
  const std::string listing = "(A)NODE=AE\r\n";
  const MemoryRun run = RunInMemory({"medical.exc", "medical.exs"}, "medical.exc", listing);
  // Has to stop the test when it fails, since the lines below dereference the object.
  ASSERT_TRUE(run.object.has_value());
  EXPECT_TRUE(RebuildFromListing(Plain(), listing, *run.object).same_bytes);

  const RebuildResult other = RebuildFromListing(Plain(), listing, "other bytes");
  EXPECT_FALSE(other.same_bytes);
  EXPECT_EQ(other.failure, "compiling the listing gives other bytes than the file holds");

  const RebuildResult broken = RebuildFromListing(Plain(), "(A)NODE=TA\r\n", *run.object);
  EXPECT_FALSE(broken.same_bytes);
  EXPECT_EQ(broken.failure, "compiling the listing fails: Exception #1:  (A)NODE=TA");

  // The number in the pattern keeps the 2000 rules distinct. Running out of store is expected as a
  // flag in the result, not as an exception, which would fail the test.
  std::string too_much;
  for (int i = 0; i < 2000; ++i) too_much += "(A)B" + std::to_string(i) + "=AEAEAEAEAEAEAEAEAE\r\n";
  const RebuildResult full = RebuildFromListing(Plain(), too_much, *run.object);
  EXPECT_TRUE(full.out_of_store);
}

}  // namespace
}  // namespace syllabra
