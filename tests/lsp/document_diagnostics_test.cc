// A document's diagnostics as the server publishes them after each change,
// from what it keeps (its bytes and lines made again where they changed,
// its check, its diagnostics as written), against a document opened anew
// with the same text and checked whole.
#include "lsp/document_diagnostics.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "driver/check_mode.h"
#include "platform/fake/platform.h"
#include "text/utf8.h"

namespace syllabra::lsp {
namespace {

const std::string kUri = "file:///work/t.exc";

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

std::string Summary(const CheckedSource& checked) {
  std::string text = std::to_string(checked.rules) + " " + std::to_string(checked.store_used) +
                     " " + std::to_string(checked.ram_used) + "\n";
  for (const Finding& finding : checked.findings) text += FindingDiagnostic(finding, "t", {});
  return text;
}

TEST(CheckDocument, AfterEveryChangeEqualsTheDocumentOpenedAnewAndCheckedWhole) {
  FakePlatform fake;
  const DocumentChecks kept{
      [&fake](const std::string& name, std::string_view text) {
        return CheckText(fake, name, text);
      },
      [&fake](const std::string& name) { return StartKeptCheck(fake, name); }};
  const DocumentChecks whole{kept.whole, [](const std::string&) { return nullptr; }};
  for (const PositionEncoding encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(seed);
      std::string start;
      for (int i = 0; i < 40; ++i) {
        start += "(A)N" + std::to_string(random() % 12) + (random() % 3 ? "=AE N\r\n" : "=QQ\r\n");
      }
      DocumentStore documents;
      documents.Open(kUri, start, 1);
      for (long long version = 2; version < 300; ++version) {
        OpenDocument& document = *documents.Find(kUri);
        // A change given as its range, as the client counts positions.
        const std::size_t lines = document.text.line_count();
        Position from{random() % (lines + 1), random() % 14};
        Position to{from.line + (random() % 6 == 0 ? random() % 5 : 0), random() % 14};
        std::u32string inserted;
        for (unsigned i = random() % 4; i > 0; --i) inserted += RandomPiece(random, seed % 2 == 0);
        document.text.Change(from, to, inserted, encoding);
        document.version = version;
        ASSERT_TRUE(documents.Refresh(kUri));
        const PublishedDiagnostics published =
            CheckDocument(kUri, document, encoding, kPosixPathSyntax, kept);

        DocumentStore fresh;
        const std::u32string& text = document.text.text();
        std::string utf8;
        for (const char32_t c : text) AppendUtf8(utf8, c);
        fresh.Open(kUri, utf8, version);
        ASSERT_TRUE(fresh.Refresh(kUri));
        OpenDocument& anew = *fresh.Find(kUri);
        ASSERT_EQ(document.bytes, anew.bytes);
        ASSERT_EQ(document.lines, anew.lines);
        ASSERT_EQ(document.not_bytes, anew.not_bytes);
        const PublishedDiagnostics expected =
            CheckDocument(kUri, anew, encoding, kPosixPathSyntax, whole);
        SCOPED_TRACE("version " + std::to_string(version) + ":\n" + anew.bytes);
        ASSERT_EQ(Summary(document.checked), Summary(anew.checked));
        ASSERT_EQ(published.diagnostics, expected.diagnostics);
        if (version % 50 == 0)
          fprintf(stderr, "v%lld lines %zu diag bytes %zu notbytes %zu\n", version,
                  document.lines.size(), published.diagnostics.size(), document.not_bytes.size());
      }
    }
  }
}

}  // namespace
}  // namespace syllabra::lsp
