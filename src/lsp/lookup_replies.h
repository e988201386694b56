#ifndef COMPILE_LSP_LOOKUP_REPLIES_H_
#define COMPILE_LSP_LOOKUP_REPLIES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/protocol_types.h"

namespace syllabra::lsp {

// The replies to what an editor looks up in an open document, in the
// client's positions: none of them changes it.

// The hover's markdown at `position`, in UTF-8.
std::optional<std::string> HoverAt(const OpenDocument& document, PositionEncoding encoding,
                                   const std::optional<Position>& position);

// What may be typed at `position`, each with the edit that types it.
std::vector<CompletionItem> CompletionItemsAt(const OpenDocument& document,
                                              PositionEncoding encoding,
                                              const std::optional<Position>& position);

// The semantic token types, in the order of the legend.
const std::vector<std::string>& TokenTypeLegend();

// The document's semantic tokens in the protocol's relative encoding.
std::vector<std::size_t> SemanticTokensOf(const OpenDocument& document, PositionEncoding encoding);

std::vector<DocumentSymbol> DocumentSymbolsOf(const OpenDocument& document,
                                              PositionEncoding encoding);

// The rule that the one at `position` gives again, in the document `uri`.
std::optional<Location> DefinitionAt(const std::string& uri, const OpenDocument& document,
                                     PositionEncoding encoding,
                                     const std::optional<Position>& position);

// Every rule with the pattern part of the one at `position`.
std::vector<Location> ReferencesAt(const std::string& uri, const OpenDocument& document,
                                   PositionEncoding encoding,
                                   const std::optional<Position>& position);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_LOOKUP_REPLIES_H_
