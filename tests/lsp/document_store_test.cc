/*
 * Exercises the store through a document's life: opened by URI, edited through its text, refreshed
 * into bytes and lines, and closed or dropped. Open and Find give null where no document is held,
 * and the tests read the results of Refresh through Find.
 */
#include "lsp/document_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syllabra::lsp {
namespace {

std::string UriNumber(int n) { return "file:///d" + std::to_string(n) + ".exc"; }

TEST(DocumentStore, HoldsSixtyFourDocumentsAndOpensAHeldOneAgainWhenFull) {
  DocumentStore store;
  for (int n = 0; n < 64; ++n) ASSERT_NE(store.Open(UriNumber(n), "(A)B=AE\n", n), nullptr) << n;
  EXPECT_EQ(store.Open(UriNumber(64), "(A)B=AE\n", 1), nullptr);
  EXPECT_EQ(store.Find(UriNumber(64)), nullptr);
  // Document 3 is already held, so opening it takes no new place: version and text are replaced
  // though the store is full.
  const OpenDocument* again = store.Open(UriNumber(3), "(C)D=AE\n", 9);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->version, 9);
  EXPECT_EQ(again->text.text(), U"(C)D=AE\n");
  EXPECT_TRUE(store.Close(UriNumber(3)));
  EXPECT_FALSE(store.Close(UriNumber(3)));
  EXPECT_NE(store.Open(UriNumber(64), "(A)B=AE\n", 1), nullptr);
}

TEST(DocumentStore, RefreshGivesTheBytesAndLinesWithAStandInForEachCharacterThatIsNoByte) {
  struct Row {
    const char* name;
    std::string text;  // UTF-8
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::size_t> not_bytes;
  };
  const Row rows[] = {
      {"bytes", "(A)B=AE\r\n(\xC3\x89)=EY", "(A)B=AE\r\n(\xC9)=EY", {"(A)B=AE", "(\xC9)=EY"}, {}},
      {"not bytes", "(A)\xE2\x82\xAC=\xCE\xA9\rX", "(A)?=?\rX", {"(A)?=?", "X"}, {3, 5}},
      {"empty", "", "", {""}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DocumentStore store;
    store.Open("file:///x.exc", row.text, 1);
    ASSERT_TRUE(store.Refresh("file:///x.exc"));
    const OpenDocument& document = *store.Find("file:///x.exc");
    EXPECT_EQ(document.bytes, row.bytes);
    EXPECT_EQ(document.lines, row.lines);
    EXPECT_EQ(document.not_bytes, row.not_bytes);
  }
}

TEST(DocumentStore, LetsGoADocumentGrownPastAMebicharacter) {
  DocumentStore store;
  store.Open("file:///x.exc", std::string(std::size_t{1} << 20, 'A'), 1);
  EXPECT_TRUE(store.Refresh("file:///x.exc"));
  // The limit itself, 1048576 characters, passed above; one more makes Refresh fail and the
  // document is no longer found.
  store.Find("file:///x.exc")->text.Replace(std::u32string((std::size_t{1} << 20) + 1, U'A'));
  EXPECT_FALSE(store.Refresh("file:///x.exc"));
  EXPECT_EQ(store.Find("file:///x.exc"), nullptr);
}

}  // namespace
}  // namespace syllabra::lsp
