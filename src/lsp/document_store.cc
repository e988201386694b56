#include "lsp/document_store.h"

#include <algorithm>

#include "base/resize_span.h"
#include "text/utf8.h"

namespace syllabra::lsp {
namespace {

// Open documents held at once, and the most characters of one: a source
// of the whole text store is kTextStoreBytes, so no real one comes near. A
// document opened beyond the first, or grown past the second, is let go
// and told so, which bounds the server's memory.
constexpr std::size_t kMostDocuments = 64;
constexpr std::size_t kMostCharacters = std::size_t{1} << 20;

// The code points [from, to) of `text` as the synthesizer's bytes; a code
// point that is no byte of its character set stands as "?", its offset
// added to `not_bytes`.
std::string BytesOf(const std::u32string& text, std::size_t from, std::size_t to,
                    std::vector<std::size_t>& not_bytes) {
  std::string bytes(to - from, '\0');
  // Cut to bytes in one plain pass, then the rare character that is none
  // set to "?".
  std::transform(text.begin() + static_cast<std::ptrdiff_t>(from),
                 text.begin() + static_cast<std::ptrdiff_t>(to), bytes.begin(),
                 [](char32_t c) { return static_cast<char>(c); });
  const auto is_no_byte = [](char32_t c) { return c > 0xFF; };
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(to);
  for (auto at = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), end, is_no_byte);
       at != end; at = std::find_if(at + 1, end, is_no_byte)) {
    const auto i = static_cast<std::size_t>(at - text.begin());
    bytes[i - from] = '?';
    not_bytes.push_back(i);
  }
  return bytes;
}

// The document's bytes, whole and by line, made again where its lines
// changed since the last refresh: the text before and after them stands,
// only moved.
void MakeBytes(OpenDocument& document) {
  TextDocument& text = document.text;
  const std::u32string& code_points = text.text();
  const LineSpan span = text.TakeChangedLines();
  document.refreshed = span;
  const std::size_t after = span.first + span.added;
  const std::size_t from =
      span.first < text.line_count() ? text.LineStart(span.first) : code_points.size();
  const std::size_t to = after < text.line_count() ? text.LineStart(after) : code_points.size();
  // The bytes that stood for the changed lines: all but what stands
  // before and after them.
  const std::size_t was = document.bytes.size() - from - (code_points.size() - to);
  const std::ptrdiff_t moved =
      static_cast<std::ptrdiff_t>(to - from) - static_cast<std::ptrdiff_t>(was);
  std::vector<std::size_t>& not_bytes = document.not_bytes;
  const auto cut_from = std::lower_bound(not_bytes.begin(), not_bytes.end(), from);
  const auto cut_to = std::lower_bound(cut_from, not_bytes.end(), from + was);
  for (auto i = cut_to; i != not_bytes.end(); ++i)
    *i = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*i) + moved);
  std::vector<std::size_t> found;
  document.bytes.replace(from, was, BytesOf(code_points, from, to, found));
  not_bytes.insert(not_bytes.erase(cut_from, cut_to), found.begin(), found.end());

  std::vector<std::string>& lines = document.lines;
  ResizeSpan(lines, span.first, span.removed, span.added);
  for (std::size_t line = span.first; line < after; ++line) {
    lines[line].assign(document.bytes, text.LineStart(line), text.Line(line).size());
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
