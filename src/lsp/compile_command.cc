/*
 * Offers the compile command as a lens on an open document and carries it out when the client asks
 * for it. The lens gives its figures from the document's last check, together with the command's
 * name and the URI. Running the command is a chain of checks, each returning a refusal before
 * anything is written, and only a request that passes them all reaches the `compile` callback,
 * whose outcome becomes the reply.
 */
#include "lsp/compile_command.h"

#include <algorithm>
#include <array>

#include "lsp/document_positions.h"
#include "lsp/file_uri.h"
#include "text/grouped_number.h"
#include "text/limits.h"

namespace syllabra::lsp {
namespace {

// A layout the compile command offers: its name, and the object's layout
// and extension, as the options /C and /A give them.
struct LayoutChoice {
  std::string_view name;
  ObjectLayout layout;
  std::string_view extension;
};
// Plain must stay first, because RunCompileCommand takes the first entry when no layout is given.
// The names are also spelled out in its refusal messages.
constexpr std::array<LayoutChoice, 3> kLayoutChoices = {{
    {"plain", {}, kPlainExtension},
    {"chained", {.chain_mode = true}, kChainedExtension},
    {"autoload", {.autoload_mode = true}, kAutoloadExtension},
}};

const LayoutChoice* LayoutNamed(std::string_view name) {
  for (const LayoutChoice& choice : kLayoutChoices) {
    // The match is exact, so "Plain" is not found and gives null.
    if (choice.name == name) return &choice;
  }
  return nullptr;
}

// Why the command did nothing.
CommandReply Refusal(ErrorCode code, std::string reason) {
  return {std::move(reason), true, MessageType::kError, code};
}

}  // namespace

std::vector<CodeLens> StatusLenses(const std::string& uri, const OpenDocument& document,
                                   PositionEncoding encoding) {
  if (document.lines.empty() || !document.checked.is_source) return {};
  const CheckedSource& checked = document.checked;
  std::string title = Grouped(checked.rules) + " of " + Grouped(kMostRules) + " rules, " +
                      Grouped(checked.store_used) + " of " + TextStoreWords() +
                      " of the text store with its slot lists and names";
  // Warnings do not hold back the memory figure; one error finding, or one character that is no
  // byte, does.
  const bool compiles =
      AllBytes(document.text.text()) &&
      std::none_of(checked.findings.begin(), checked.findings.end(),
                   [](const Finding& finding) { return finding.severity == Severity::kError; });
  if (compiles) title += "; Total RAM used: " + std::to_string(checked.ram_used) + " bytes";
  // An empty range at the start of the first line, which exists because a document without lines
  // returned above.
  return {{ClientPositions(document, encoding).OnLine(0, 0, 0), std::move(title),
           std::string(kCompileCommand), uri}};
}

CommandReply RunCompileCommand(const ExecuteCommandParams& params, DocumentStore& documents,
                               const PathSyntax& paths, const CompileRunner& compile) {
  if (!params.command || *params.command != kCompileCommand) {
    // Unlike the refusals below, this reply is not marked to be shown to the user.
    return {"unknown command", false, MessageType::kError, ErrorCode::kInvalidParams};
  }
  if (!params.arguments) {
    return Refusal(ErrorCode::kInvalidParams,
                   "compile.compile takes a document's URI, then plain, chained or autoload");
  }
  const std::string& uri = params.arguments->uri;
  const LayoutChoice* layout = kLayoutChoices.data();  // plain, the first
  if (params.arguments->layout_given) {
    // A second argument that is present but holds no layout name gives null, as an unknown name
    // does, so it is refused and not compiled as plain.
    layout = params.arguments->layout ? LayoutNamed(*params.arguments->layout) : nullptr;
    if (layout == nullptr) {
      return Refusal(ErrorCode::kInvalidParams,
                     uri + ": not compiled: the layout is plain, chained or autoload");
    }
  }
  const OpenDocument* document = documents.Find(uri);
  if (document == nullptr) {
    return Refusal(ErrorCode::kInvalidParams,
                   uri + ": not compiled: the server holds no open document of that URI");
  }
  if (!document->checked.is_source) {
    return Refusal(ErrorCode::kInvalidParams,
                   uri + ": not compiled: it is a file of expectations, which nothing compiles");
  }
  const auto path = PathOfFileUri(uri, paths);
  // Without a path there is no object either, so the one test below covers both failures, and
  // `*path` can be read once it has passed.
  const auto object = path ? ObjectPathOf(*path, layout->extension, paths) : std::nullopt;
  if (!object) {
    return Refusal(ErrorCode::kInvalidParams,
                   uri +
                       ": not compiled: the document is no file of this machine, so its object "
                       "has no place beside it; save it as a file first");
  }
  // Compiled, such a character would be the "?" it stands as.
  if (!AllBytes(document->text.text())) {
    // The arguments were right and the content is at fault, hence kRequestFailed and not
    // kInvalidParams.
    return Refusal(ErrorCode::kRequestFailed,
                   uri +
                       ": not compiled: it holds characters that are no bytes of the "
                       "synthesizer's, marked as errors");
  }
  // Error findings do not stop the command here; the runner's outcome decides, and its message is
  // the reply either way.
  CompileOutcome outcome = compile({*path, *object, layout->layout, document->bytes});
  if (!outcome.written) return Refusal(ErrorCode::kRequestFailed, std::move(outcome.message));
  return {std::move(outcome.message), true, MessageType::kInfo, std::nullopt};
}

}  // namespace syllabra::lsp
