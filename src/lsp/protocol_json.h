#ifndef COMPILE_LSP_PROTOCOL_JSON_H_
#define COMPILE_LSP_PROTOCOL_JSON_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lsp/protocol_types.h"
#include "lsp/text_document.h"

namespace syllabra::lsp {

// The protocol layer's own: JSON read and written. Nothing outside
// protocol_*.cc includes this.

using Json = nlohmann::json;

// A message's parameters, held by the channel that read them.
struct ParamsJson {
  const Json& value;
};

// A field of an object, if it is there and of the kind asked for.
const Json* Field(const Json& object, std::string_view name);
std::optional<std::string> StringField(const Json& object, std::string_view name);
std::optional<std::size_t> NumberField(const Json& object, std::string_view name);
std::optional<Position> PositionField(const Json& object, std::string_view name);

Json ToJson(const RequestId& id);
Json ToJson(const Position& position);
Json ToJson(const Range& range);
Json ToJson(const Location& location);
Json ToJson(const TextEdit& edit);
Json ToJson(const Diagnostic& diagnostic);
// The publishDiagnostics notification of `published`, as the bytes that
// its JSON value dumps to, each diagnostic made of ToJson(Diagnostic): in
// three parts, the diagnostics between the others, so that they are never
// copied to be sent.
struct PublishParts {
  std::string head;
  std::string_view diagnostics;
  std::string tail;
};
PublishParts PublishPartsOf(const PublishedDiagnostics& published);
Json ToJson(const CompletionItem& item);
Json ToJson(const DocumentSymbol& symbol);
Json ToJson(const CodeAction& action);
Json ToJson(const CodeLens& lens);
Json ToJson(const ServerCapabilities& capabilities);

// Each element of `values` as JSON, in an array.
template <typename Value>
Json ArrayOf(const std::vector<Value>& values) {
  Json array = Json::array();
  for (const Value& value : values) array.push_back(ToJson(value));
  return array;
}

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_PROTOCOL_JSON_H_
