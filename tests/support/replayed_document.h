#ifndef COMPILE_TESTS_SUPPORT_REPLAYED_DOCUMENT_H_
#define COMPILE_TESTS_SUPPORT_REPLAYED_DOCUMENT_H_

// An open document changed as an editor changes it, its diagnostics
// published from what the server keeps between changes (its bytes and
// lines made again where they changed, its check, its diagnostics as
// written), against the same text opened anew and checked whole.

#include <string>
#include <string_view>

#include "driver/check_mode.h"
#include "lsp/document_diagnostics.h"
#include "platform/path_syntax.h"
#include "platform/platform.h"
#include "text/utf8.h"

namespace syllabra::lsp {

class ReplayedDocument {
 public:
  ReplayedDocument(Platform& platform, std::string_view text, PositionEncoding encoding)
      : encoding_(encoding),
        kept_{[&platform](const std::string& name, std::string_view source) {
                return CheckText(platform, name, source);
              },
              [&platform](const std::string& name) { return StartKeptCheck(platform, name); }},
        whole_{kept_.whole, [](const std::string&) { return nullptr; }} {
    documents_.Open(kUri, text, 1);
  }

  // Changes the text from `from` to `to` into `inserted` and publishes;
  // what differs from the document opened anew, or nothing.
  std::string Change(Position from, Position to, std::u32string_view inserted) {
    OpenDocument& document = *documents_.Find(kUri);
    document.text.Change(from, to, inserted, encoding_);
    document.version = ++version_;
    if (!documents_.Refresh(kUri)) return {};  // let go, as the server does
    const PublishedDiagnostics published =
        CheckDocument(kUri, document, encoding_, kPosixPathSyntax, kept_);

    DocumentStore fresh;
    std::string utf8;
    for (const char32_t c : document.text.text()) AppendUtf8(utf8, c);
    fresh.Open(kUri, utf8, version_);
    if (!fresh.Refresh(kUri)) return "let go only when opened anew";
    OpenDocument& anew = *fresh.Find(kUri);
    if (document.bytes != anew.bytes) return "bytes differ";
    if (document.lines != anew.lines) return "lines differ";
    if (document.not_bytes != anew.not_bytes) return "characters that are no byte differ";
    const PublishedDiagnostics expected =
        CheckDocument(kUri, anew, encoding_, kPosixPathSyntax, whole_);
    if (Summary(document.checked) != Summary(anew.checked)) {
      return "findings differ:\n" + Summary(document.checked) + "against\n" + Summary(anew.checked);
    }
    if (published.diagnostics != expected.diagnostics) {
      return "diagnostics differ:\n" + published.diagnostics + "\nagainst\n" + expected.diagnostics;
    }
    return {};
  }

  const OpenDocument& document() { return *documents_.Find(kUri); }

 private:
  static constexpr const char* kUri = "file:///work/t.exc";

  static std::string Summary(const CheckedSource& checked) {
    std::string text = std::to_string(checked.rules) + " " + std::to_string(checked.store_used) +
                       " " + std::to_string(checked.ram_used) + "\n";
    for (const Finding& finding : checked.findings) text += FindingDiagnostic(finding, "t", {});
    return text;
  }

  PositionEncoding encoding_;
  DocumentChecks kept_;
  DocumentChecks whole_;
  DocumentStore documents_;
  long long version_ = 1;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_TESTS_SUPPORT_REPLAYED_DOCUMENT_H_
