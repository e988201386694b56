// The publish notification written straight into bytes, against the same
// notification made of JSON values and dumped.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "lsp/protocol_channel.h"
#include "lsp/protocol_json.h"

namespace syllabra::lsp {
namespace {

// The inputs of one notification. A row without a version covers the case where the field has to
// be left out.
struct Row {
  std::string uri;
  std::optional<long long> version;
  std::vector<Diagnostic> diagnostics;
};

// Each diagnostic is turned into JSON text on its own and added; the message is then the head, the
// joined diagnostics and the tail, in that order.
std::string Written(const Row& row) {
  PublishedDiagnostics published{row.uri, row.version, {}};
  for (const Diagnostic& diagnostic : row.diagnostics) {
    published.Add(DiagnosticJson(diagnostic));
  }
  const PublishParts parts = PublishPartsOf(published);
  return parts.head + std::string(parts.diagnostics) + parts.tail;
}

// The reference: the whole message is built as one JSON value and dumped at once, so separators
// and escapes come from the library.
std::string Dumped(const Row& row) {
  Json diagnostics = Json::array();
  for (const Diagnostic& diagnostic : row.diagnostics) diagnostics.push_back(ToJson(diagnostic));
  Json params = {{"uri", row.uri}, {"diagnostics", diagnostics}};
  // Without a version the key is absent, not null.
  if (row.version) params["version"] = *row.version;
  const Json message = {
      {"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}};
  // An indent of -1 gives one compact line, false keeps characters beyond ASCII as UTF-8, and
  // replace puts U+FFFD for invalid UTF-8 where the default would throw.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(PublishParts, AreTheBytesOfTheJsonValue) {
  const Range range{{3, 0}, {3, 12}};
  Diagnostic plain{range, DiagnosticSeverity::kError, "unknown-phoneme", "no such name", {}, false};
  // Built field by field: g++ 12 at -O3 warns falsely of nested lists.
  Diagnostic noted;
  noted.range = {{0, 5}, {0, 6}};
  noted.severity = DiagnosticSeverity::kWarning;
  noted.code = "duplicate-rule";
  noted.message = "the same rule as on line 1\nnote: first written here";
  noted.unnecessary = true;
  for (const auto& [uri, line, message] : {std::tuple{"file:///a%20b.exc", 0, "first written here"},
                                           std::tuple{"file:///c.exc", 7, "second"}}) {
    RelatedInformation note;
    note.location.uri = uri;
    // The casts are needed because braces refuse the narrowing from int to std::size_t.
    note.location.range = {{static_cast<std::size_t>(line), 0},
                           {static_cast<std::size_t>(line), 9}};
    note.message = message;
    noted.related.push_back(note);
  }
  // Every byte that JSON escapes, and characters beyond ASCII.
  Diagnostic escaped{range, DiagnosticSeverity::kError, "c", "", {}, false};
  for (int byte = 0; byte < 0x20; ++byte) escaped.message += static_cast<char>(byte);
  escaped.message += "\"\\/\x7F \xC3\x89 \xE2\x82\xAC \xF0\x9F\x98\x80";
  // The rows cover an empty list, a missing version, a quote inside the URI, a version too large
  // for 32 bits, and three diagnostics that need commas between them.
  const std::vector<Row> rows = {
      {"file:///a.exc", 7, {}},
      {"file:///a.exc", std::nullopt, {}},
      {"file:///\"q\".exc", 123456789012LL, {plain}},
      {"untitled:Untitled-1", 2, {plain, noted, escaped}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    EXPECT_EQ(Written(row), Dumped(row));
  }
}

}  // namespace
}  // namespace syllabra::lsp
