#ifndef COMPILE_LSP_DOCUMENT_DIAGNOSTICS_H_
#define COMPILE_LSP_DOCUMENT_DIAGNOSTICS_H_

#include <string>

#include "check/check_source.h"
#include "lsp/document_positions.h"
#include "lsp/document_store.h"
#include "lsp/protocol_types.h"
#include "lsp/server_services.h"
#include "platform/path_syntax.h"

namespace syllabra::lsp {

// The document `uri` checked as it stands, the findings kept in it, and
// what the client is shown of them: each character that is no byte, then
// each finding. The check is told the document's path where its URI names
// a file, spelled in `paths`.
PublishedDiagnostics CheckDocument(const std::string& uri, OpenDocument& document,
                                   PositionEncoding encoding, const PathSyntax& paths,
                                   const DocumentChecks& check);

// A finding of the check as the protocol's diagnostic: its range, its
// kind's name as the code, its notes as related places and, for clients
// that show only the message, in the message too.
Diagnostic DiagnosticOf(const std::string& uri, const OpenDocument& document,
                        const ClientPositions& positions, const Finding& finding);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_DOCUMENT_DIAGNOSTICS_H_
