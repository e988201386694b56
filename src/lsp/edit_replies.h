#ifndef COMPILE_LSP_EDIT_REPLIES_H_
#define COMPILE_LSP_EDIT_REPLIES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/protocol_types.h"
#include "lsp/server_services.h"

namespace syllabra::lsp {

// The replies that change an open document: the formatter's edits and the
// fixes of the check's findings, in the client's positions.

// The formatter's edits: one for each changed line from `lines->first` to
// `lines->second` (all when none are given), within the line; line ends
// are never changed here. Nothing when the formatter could not prove its
// work.
std::optional<std::vector<TextEdit>> FormattingEdits(
    const OpenDocument& document, PositionEncoding encoding, const FormatRunner& format,
    std::optional<std::pair<std::size_t, std::size_t>> lines);

// Quick fixes for the findings on lines `first` to `last`: each certain
// fix, the deletion of a rule that changes nothing; and all certain fixes
// at once as the source's fixAll. A fix that would push the rules past the
// text store, as `fix_fits` judges, is not offered.
std::vector<CodeAction> CodeActionsOf(const std::string& uri, const OpenDocument& document,
                                      PositionEncoding encoding, std::size_t first,
                                      std::size_t last, const FixJudge& fix_fits);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_EDIT_REPLIES_H_
