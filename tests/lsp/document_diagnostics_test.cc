// A document's diagnostics as the server publishes them after each change,
// from what it keeps (its bytes and lines made again where they changed,
// its check, its diagnostics as written), against a document opened anew
// with the same text and checked whole.
#include "lsp/document_diagnostics.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/fake/platform.h"
#include "support/replayed_document.h"

namespace syllabra::lsp {
namespace {

// What edits are made of: line ends that make and break CR LF pairs,
// rules that repeat, conflict and fail; now and then a Ctrl-Z, or a
// character that is no byte (one beyond the 16-bit range), so that the
// diagnostics are made both ways.
const std::vector<std::u32string> kPieces = {U"\r",
                                             U"\n",
                                             U"\r\n",
                                             U"(A)B=AE",
                                             U"(A)B=EH",
                                             U"(C)D=AE N",
                                             U";note",
                                             U"(",
                                             U")",
                                             U"=",
                                             U"QQ",
                                             U" ",
                                             U"(E)F=TA",
                                             U"\xC9",
                                             U"(A)N2=AE\n",
                                             U"(A)B=AE\r\n",
                                             U"(A)N1=AE QQ\r\n"};
const std::vector<std::u32string> kNoBytes = {U"\u20AC", U"\U0001F600"};

// A piece; with `no_bytes` false, never a character that is no byte.
std::u32string RandomPiece(std::mt19937& random, bool no_bytes) {
  if (random() % 40 == 0) {
    if (no_bytes && random() % 2 == 0) return kNoBytes[random() % kNoBytes.size()];
    return U"\x1A";
  }
  return kPieces[random() % kPieces.size()];
}

TEST(CheckDocument, AfterEveryChangeEqualsTheDocumentOpenedAnewAndCheckedWhole) {
  FakePlatform fake;
  for (const PositionEncoding encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(seed);
      std::string start;
      for (int i = 0; i < 40; ++i) {
        start += "(A)N" + std::to_string(random() % 12) + (random() % 3 ? "=AE N\r\n" : "=QQ\r\n");
      }
      ReplayedDocument replayed(fake, start, encoding);
      for (int change = 0; change < 300; ++change) {
        // A change given as its range, as the client counts positions.
        const std::size_t lines = replayed.document().text.line_count();
        const Position from{random() % (lines + 1), random() % 14};
        const Position to{from.line + (random() % 6 == 0 ? random() % 5 : 0), random() % 14};
        std::u32string inserted;
        for (unsigned i = random() % 4; i > 0; --i) inserted += RandomPiece(random, seed % 2 == 0);
        const std::string differs = replayed.Change(from, to, inserted);
        ASSERT_EQ(differs, "") << "change " << change << ", text:\n" << replayed.document().bytes;
      }
    }
  }
}

// Rows where a diagnostic stands as it stood but for what it shows of its
// line: the line's text after a Ctrl-Z, which the check never reads, as it
// changes, or as another line takes its place.
TEST(CheckDocument, ADiagnosticIsWrittenAgainWhereItsLineChanged) {
  struct Row {
    const char* name;
    const char* text;
    Position from;
    Position to;
    std::u32string inserted;
  };
  const Row rows[] = {
      // The note's place is the whole line, which grows.
      {"behind a Ctrl-Z", " ;x\x1Axyz\r\n(C)D=AE\r\n", {0, 6}, {0, 6}, U"longer"},
      {"a line moved up",
       " ;x\x1A"
       "a\r\n ;x\x1A"
       "bcd\r\n",
       {0, 0},
       {1, 0},
       U""},
  };
  FakePlatform fake;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReplayedDocument replayed(fake, row.text, PositionEncoding::kUtf16);
    EXPECT_EQ(replayed.Change({0, 0}, {0, 0}, U""), "");
    EXPECT_EQ(replayed.Change(row.from, row.to, row.inserted), "");
  }
}

}  // namespace
}  // namespace syllabra::lsp
