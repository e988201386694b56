#include "lsp/document_store.h"

#include <algorithm>

#include "text/utf8.h"

namespace syllabra::lsp {
namespace {

// Open documents held at once, and the most characters of one: a source
// of the whole text store is kTextStoreBytes, so no real one comes near. A
// document opened beyond the first, or grown past the second, is let go
// and told so, which bounds the server's memory.
constexpr std::size_t kMostDocuments = 64;
constexpr std::size_t kMostCharacters = std::size_t{1} << 20;

// The document's text as the synthesizer's bytes, whole and by line; a
// code point that is no byte of its character set stands as "?". Only the
// lines changed since the last refresh are made again.
void MakeBytes(OpenDocument& document) {
  TextDocument& text = document.text;
  const std::u32string& code_points = text.text();
  // Built in place: the strings keep their room from one change to the
  // next, so that a change of one letter allocates next to nothing.
  std::string& bytes = document.bytes;
  bytes.resize(code_points.size());
  // Cut to bytes in one plain pass, then the rare character that is none
  // set to "?".
  std::transform(code_points.begin(), code_points.end(), bytes.begin(),
                 [](char32_t c) { return static_cast<char>(c); });
  document.not_bytes.clear();
  const auto is_no_byte = [](char32_t c) { return c > 0xFF; };
  for (auto at = std::find_if(code_points.begin(), code_points.end(), is_no_byte);
       at != code_points.end(); at = std::find_if(at + 1, code_points.end(), is_no_byte)) {
    const auto i = static_cast<std::size_t>(at - code_points.begin());
    bytes[i] = '?';
    document.not_bytes.push_back(i);
  }
  const LineSpan span = text.TakeChangedLines();
  document.refreshed = span;
  std::vector<std::string>& lines = document.lines;
  const auto first = lines.begin() + static_cast<std::ptrdiff_t>(span.first);
  const auto placed = lines.erase(first, first + static_cast<std::ptrdiff_t>(span.removed));
  lines.insert(placed, span.added, std::string());
  for (std::size_t line = span.first; line < span.first + span.added; ++line) {
    lines[line].assign(bytes, text.LineStart(line), text.Line(line).size());
  }
}

}  // namespace

std::string_view WhyLetGo(LetGoReason reason) {
  switch (reason) {
    case LetGoReason::kTooMany:
      return "more documents are open than the server holds";
    case LetGoReason::kTooLarge:
      return "it is larger than the server holds (1,048,576 characters)";
    case LetGoReason::kOutOfStep:
      return "a change to it names no text or no valid range, so the server's copy would be out "
             "of step with the editor's; close and open it again";
  }
  return {};
}

OpenDocument* DocumentStore::Find(const std::string& uri) {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

OpenDocument* DocumentStore::Open(const std::string& uri, std::string_view text,
                                  long long version) {
  if (documents_.count(uri) == 0 && documents_.size() >= kMostDocuments) return nullptr;
  OpenDocument& open = documents_[uri];
  open.text.Replace(DecodeUtf8(text));
  open.version = version;
  return &open;
}

bool DocumentStore::Close(const std::string& uri) { return documents_.erase(uri) != 0; }

bool DocumentStore::Refresh(const std::string& uri) {
  OpenDocument& document = documents_.at(uri);
  if (document.text.text().size() > kMostCharacters) {
    documents_.erase(uri);
    return false;
  }
  MakeBytes(document);
  return true;
}

bool AllBytes(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c <= 0xFF; });
}

}  // namespace syllabra::lsp
