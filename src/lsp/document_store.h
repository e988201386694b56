#ifndef COMPILE_LSP_DOCUMENT_STORE_H_
#define COMPILE_LSP_DOCUMENT_STORE_H_

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "check/kept_check.h"
#include "lsp/text_document.h"

namespace syllabra::lsp {

// An open document: the editor's text, and the same as the synthesizer's
// bytes, whole and line by line.
struct OpenDocument {
  TextDocument text;
  long long version = 0;
  // The text as the synthesizer's bytes, a code point that is none as "?",
  // whole and by line, as last refreshed.
  std::string bytes;
  std::vector<std::string> lines;
  // The offsets of the code points that stand as "?".
  std::vector<std::size_t> not_bytes;
  // The lines that the last refresh made anew.
  LineSpan refreshed;
  CheckedSource checked;  // the text as it stands, checked
  // The diagnostics of the last publish as written, in order, each with
  // what it is made of.
  struct WrittenDiagnostic {
    std::string key;
    std::string json;
  };
  std::vector<WrittenDiagnostic> written;
  std::size_t published_size = 0;  // of the diagnostics' text, for its room
  // The check kept from one change to the next, once started; nothing
  // for a file that is checked whole each time.
  std::unique_ptr<KeptCheck> kept;
  bool kept_started = false;
};

// Why the server lets a document go: it holds nothing of it from then on.
enum class LetGoReason { kTooMany, kTooLarge, kOutOfStep };

// The user's words for `reason`.
std::string_view WhyLetGo(LetGoReason reason);

// The documents the editor has open, by URI, within the server's bounds.
class DocumentStore {
 public:
  // The document of `uri`; nothing when none is open.
  OpenDocument* Find(const std::string& uri);

  // The document of `uri` opened, or opened again, with `text`, in UTF-8;
  // nothing when more are open than the server holds.
  OpenDocument* Open(const std::string& uri, std::string_view text, long long version);

  // Holds nothing of `uri`; false when it held nothing.
  bool Close(const std::string& uri);

  // The bytes and lines of the document of `uri` made anew from its text;
  // false, and the document let go, when it grew past the server's bound.
  bool Refresh(const std::string& uri);

 private:
  std::map<std::string, OpenDocument> documents_;
};

// Whether every character of `text` is a byte of the synthesizer's.
bool AllBytes(std::u32string_view text);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_DOCUMENT_STORE_H_
