// The server's values as the protocol's JSON.
#include <utility>

#include "lsp/protocol_json.h"

namespace syllabra::lsp {

Json ToJson(const RequestId& id) {
  // The id keeps its own alternative, so 7 goes back as a number and "7" as a string, and the
  // client can match the answer to its request.
  return std::visit([](const auto& value) { return Json(value); }, id);
}

Json ToJson(const Position& position) {
  // A braced list in which every element is a pair that starts with a string becomes an object,
  // not an array.
  return {{"line", position.line}, {"character", position.character}};
}

Json ToJson(const Range& range) {
  return {{"start", ToJson(range.start)}, {"end", ToJson(range.end)}};
}

Json ToJson(const Location& location) {
  return {{"uri", location.uri}, {"range", ToJson(location.range)}};
}

Json ToJson(const TextEdit& edit) {
  return {{"range", ToJson(edit.range)}, {"newText", edit.new_text}};
}

Json ToJson(const Diagnostic& diagnostic) {
  // The order of the keys here does not matter, since Json sorts them by name. AppendDiagnostic
  // writes the same fields by hand in that sorted order, so a change to either has to be made in
  // both.
  Json json = {{"range", ToJson(diagnostic.range)},
               {"severity", static_cast<int>(diagnostic.severity)},
               {"source", "compile"},
               {"code", diagnostic.code},
               {"message", diagnostic.message}};
  if (!diagnostic.related.empty()) {
    Json related = Json::array();
    for (const RelatedInformation& note : diagnostic.related) {
      related.push_back({{"location", ToJson(note.location)}, {"message", note.message}});
    }
    json["relatedInformation"] = std::move(related);
  }
  // The braces make an array of one element, [1], not the number 1.
  if (diagnostic.unnecessary) json["tags"] = {1};  // Unnecessary
  return json;
}

Json ToJson(const CompletionItem& item) {
  return {{"label", item.label},
          {"kind", static_cast<int>(item.kind)},
          {"detail", item.detail},
          {"textEdit", ToJson(item.edit)}};
}

Json ToJson(const DocumentSymbol& symbol) {
  // The protocol wants the selection range to lie within the range, which holds when both are the
  // same.
  const Json range = ToJson(symbol.range);
  return {{"name", symbol.name},
          {"kind", 14},  // Constant
          {"range", range},
          {"selectionRange", range}};
}

Json ToJson(const CodeAction& action) {
  // The edits hang under the document's URI as a key: two edits of "u" give {"changes": {"u":
  // [edit, edit]}}.
  Json json = {{"title", action.title},
               {"kind", action.kind},
               {"edit", {{"changes", {{action.uri, ArrayOf(action.edits)}}}}}};
  if (action.preferred) json["isPreferred"] = true;
  // An unset list leaves the key out, whereas a list that is set but empty is written as [].
  if (action.diagnostics) json["diagnostics"] = ArrayOf(*action.diagnostics);
  return json;
}

Json ToJson(const CodeLens& lens) {
  // The braces around the argument make it an array of one string, a shape that ExecuteCommandOf
  // reads as a URI with no layout given.
  return {{"range", ToJson(lens.range)},
          {"command",
           {{"title", lens.title}, {"command", lens.command}, {"arguments", {lens.argument}}}}};
}

Json ToJson(const ServerCapabilities& capabilities) {
  // A "change" of 2 asks for incremental changes, whose ranges ChangeOf reads. In the legend the
  // order of token_types counts, since the token data names a type by its index there.
  return {
      {"positionEncoding", capabilities.encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", true}}},
      {"hoverProvider", true},
      {"completionProvider", Json::object()},
      {"documentSymbolProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"executeCommandProvider", {{"commands", {capabilities.compile_command}}}},
      {"documentFormattingProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix", "source.fixAll"}}}},
      {"codeLensProvider", Json::object()},
      {"documentRangeFormattingProvider", true},
      {"semanticTokensProvider",
       {{"legend", {{"tokenTypes", capabilities.token_types}, {"tokenModifiers", Json::array()}}},
        {"full", true}}},
  };
}

}  // namespace syllabra::lsp
