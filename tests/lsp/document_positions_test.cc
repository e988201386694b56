/*
 * Checks that turning a whole list of character offsets into client ranges in one pass gives the
 * same result as converting them one at a time. Each text is opened in a store, and Refresh fills
 * not_bytes with the offsets to convert. The two conversions are then compared under both position
 * encodings.
 */
#include "lsp/document_positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syllabra::lsp {
namespace {

// Both ends count, so a range with the right start but the wrong width is unequal.
bool operator==(const Range& a, const Range& b) { return a.start == b.start && a.end == b.end; }

// The ranges of many characters found in one pass, against each found on
// its own.
TEST(ClientPositions, CharacterRangesAreEachCharactersOwn) {
  const std::string texts[] = {
      "(A)\xE2\x82\xAC=\xCE\xA9\r\n\xF0\x9F\x98\x80x\xE2\x82\xAC\r\xE2\x82\xAC\n\n\xCE\xA9",
      "\xE2\x82\xAC",
      "ab\r\n\r\ncd\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    DocumentStore store;
    store.Open("file:///p.exc", text, 1);
    ASSERT_TRUE(store.Refresh("file:///p.exc"));
    const OpenDocument& document = *store.Find("file:///p.exc");
    // With no offsets the loop below would compare nothing and pass.
    ASSERT_FALSE(document.not_bytes.empty());
    for (const PositionEncoding encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
      const ClientPositions positions(document, encoding);
      const std::vector<Range> ranges = positions.CharacterRanges(document.not_bytes);
      ASSERT_EQ(ranges.size(), document.not_bytes.size());
      for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::size_t offset = document.not_bytes[i];
        EXPECT_TRUE(ranges[i] == positions.Between(offset, offset + 1)) << offset;
      }
    }
  }
}

}  // namespace
}  // namespace syllabra::lsp
