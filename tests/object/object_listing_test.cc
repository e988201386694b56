// The listing of object files as source texts: the worked examples of each
// layout, the places where a file is damaged, and sources told by content.
#include "object/object_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "object/object_examples.h"

namespace syllabra {
namespace {

ObjectListing Listed(const std::string& name, const std::string& bytes) {
  return ListObjectFile(name, bytes, true, ListingStyle::kReadable);
}

TEST(ListObjectFile, ListsTheWorkedObjectExamples) {
  for (const WorkedObject& object : WorkedObjects()) {
    SCOPED_TRACE(object.name);
    const ObjectListing listing = Listed(object.name, object.bytes);
    EXPECT_EQ(listing.header + listing.body, object.listing);
    EXPECT_TRUE(listing.problems.empty());
  }
}

TEST(ListObjectFile, ListsADamagedPlaceAsHexAndTellsItsOffset) {
  for (const DamagedObject& object : DamagedObjects()) {
    SCOPED_TRACE(object.what);
    const ObjectListing listing = Listed("t.exs", object.bytes);
    EXPECT_EQ(listing.body, object.body);
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0].offset, object.problem.offset);
    EXPECT_EQ(listing.problems[0].text, object.problem.text);
  }
}

TEST(IsSourceText, TellsASourceFromAnObjectFileByItsContent) {
  for (const std::string& source : SourceTexts()) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(IsSourceText(source));
  }
  for (const std::string& object : ObjectTexts()) {
    SCOPED_TRACE(object);
    EXPECT_FALSE(IsSourceText(object));
  }
}

}  // namespace
}  // namespace syllabra
