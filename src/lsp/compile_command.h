#ifndef COMPILE_LSP_COMPILE_COMMAND_H_
#define COMPILE_LSP_COMPILE_COMMAND_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/document_store.h"
#include "lsp/protocol_params.h"
#include "lsp/protocol_types.h"
#include "lsp/server_services.h"
#include "platform/path_syntax.h"

namespace syllabra::lsp {

// The compile command's name.
inline constexpr std::string_view kCompileCommand = "compile.compile";

// The file's use of the synthesizer's limits, as a lens on its first line
// that compiles it when chosen: its rules, the text store, which also
// holds the run's slot lists and names, and, where the run would get that
// far, its own figure of the memory the rules take. None for a file of
// expectations or an empty one.
std::vector<CodeLens> StatusLenses(const std::string& uri, const OpenDocument& document,
                                   PositionEncoding encoding);

// What the compile command answers: the message, in UTF-8, shown to the
// user when `shown` (a client may show neither an answer nor an error),
// and the error it is, or the result when none.
struct CommandReply {
  std::string message;
  bool shown = true;
  MessageType type = MessageType::kError;
  std::optional<ErrorCode> error;
};

// The compile command: arguments [uri] or [uri, "plain" | "chained" |
// "autoload"]. The document's text as it stands in the editor is compiled,
// and its object written beside it, at the path its URI names in `paths`,
// under the name settled here.
CommandReply RunCompileCommand(const ExecuteCommandParams& params, DocumentStore& documents,
                               const PathSyntax& paths, const CompileRunner& compile);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_COMPILE_COMMAND_H_
