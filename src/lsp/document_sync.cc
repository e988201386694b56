/*
 * Applies the editor's document notifications to the store, then checks the document and sends its
 * diagnostics. Opening, changing and saving end in `Publish`, which refreshes the bytes and lines
 * before the check reads them. A document that cannot be held or followed goes through `LetGo`;
 * the store no longer finds it, so later changes and saves are ignored until it is opened again.
 */
#include "lsp/document_sync.h"

#include <string>

#include "lsp/document_diagnostics.h"
#include "text/utf8.h"

namespace syllabra::lsp {

DocumentSync::DocumentSync(ProtocolChannel& channel, DocumentStore& documents,
                           const PathSyntax& paths, const DocumentChecks& check)
    : channel_(channel), documents_(documents), paths_(paths), check_(check) {}

void DocumentSync::Open(const ParamsJson& params) {
  const auto open = DidOpenOf(params);
  if (!open) return;
  if (documents_.Open(open->uri, open->text, open->version) == nullptr) {
    return LetGo(open->uri, LetGoReason::kTooMany);
  }
  Publish(open->uri);
}

void DocumentSync::Change(const ParamsJson& params) {
  const auto uri = DocumentUriOf(params);
  OpenDocument* document = uri ? documents_.Find(*uri) : nullptr;
  if (document == nullptr) return;
  const DidChangeParams change = DidChangeOf(params);
  if (!change.changes) return LetGo(*uri, LetGoReason::kOutOfStep);
  // Each range refers to the text as the changes before it left it, so they must be applied in the
  // order given.
  for (const ContentChange& each : *change.changes) {
    if (each.range) {
      document->text.Change(each.range->start, each.range->end, DecodeUtf8(each.text), encoding_);
    } else {
      document->text.Replace(DecodeUtf8(each.text));
    }
  }
  document->version = change.version;
  Publish(*uri);
}

void DocumentSync::Close(const ParamsJson& params) {
  const auto uri = DocumentUriOf(params);
  // A document already let go had its diagnostics taken back then, so nothing is sent for it here.
  if (!uri || !documents_.Close(*uri)) return;
  channel_.Publish({*uri, std::nullopt, {}});
}

void DocumentSync::Save(const ParamsJson& params) {
  const auto uri = DocumentUriOf(params);
  if (uri && documents_.Find(*uri) != nullptr) Publish(*uri);
}

void DocumentSync::LetGo(const std::string& uri, LetGoReason reason) {
  documents_.Close(uri);
  channel_.Publish({uri, std::nullopt, {}});
  channel_.ShowMessage(MessageType::kWarning,
                       uri + ": not checked: " + std::string(WhyLetGo(reason)));
}

void DocumentSync::Publish(const std::string& uri) {
  // Callers see to it that the document is in the store, as `Refresh` looks it up with `at`, which
  // throws on an unknown URI.
  if (!documents_.Refresh(uri)) return LetGo(uri, LetGoReason::kTooLarge);
  OpenDocument& document = *documents_.Find(uri);
  channel_.Publish(CheckDocument(uri, document, encoding_, paths_, check_));
}

}  // namespace syllabra::lsp
