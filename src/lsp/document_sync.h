#ifndef COMPILE_LSP_DOCUMENT_SYNC_H_
#define COMPILE_LSP_DOCUMENT_SYNC_H_

#include <string>

#include "lsp/document_store.h"
#include "lsp/protocol_channel.h"
#include "lsp/protocol_params.h"
#include "lsp/server_services.h"
#include "platform/path_syntax.h"

namespace syllabra::lsp {

// The store kept in step with the editor's documents, by the notifications
// didOpen, didChange, didClose and didSave, and each document's
// diagnostics published as it stands.
class DocumentSync {
 public:
  DocumentSync(ProtocolChannel& channel, DocumentStore& documents, const PathSyntax& paths,
               const DocumentChecks& check);

  // The encoding of the positions of the changes, as initialize agreed.
  void UseEncoding(PositionEncoding encoding) { encoding_ = encoding; }

  void Open(const ParamsJson& params);
  // A change that cannot be applied as the editor applied it lets the
  // document go: its text would drift from the editor's without a word.
  void Change(const ParamsJson& params);
  void Close(const ParamsJson& params);
  // A save of a document that is not open asks for nothing.
  void Save(const ParamsJson& params);

 private:
  // Holds nothing of the document `uri`, takes back its diagnostics, which
  // no longer stand for it, and tells the user why.
  void LetGo(const std::string& uri, LetGoReason reason);
  // The document `uri` checked as it stands, and its diagnostics sent.
  void Publish(const std::string& uri);

  ProtocolChannel& channel_;
  DocumentStore& documents_;
  const PathSyntax& paths_;
  const DocumentChecks& check_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_DOCUMENT_SYNC_H_
