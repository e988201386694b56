/*
 * Turns the JSON parameters of a message into the plain structs that the rest of the server works
 * on. Each reader walks down from the parameters with the field lookups, and a missing level
 * becomes a null pointer or an empty optional that is handed on to the result. A missing URI or
 * text therefore empties what is built from it, while a missing version falls back to 0.
 */
#include "lsp/protocol_params.h"

#include "lsp/protocol_json.h"

namespace syllabra::lsp {
namespace {

const Json* TextDocumentOf(const ParamsJson& params) { return Field(params.value, "textDocument"); }

long long VersionOf(const Json* document) {
  const Json* version = document != nullptr ? Field(*document, "version") : nullptr;
  // A version that is missing, null or no integer reads as 0, which callers cannot tell from a
  // real 0.
  return version != nullptr && version->is_number_integer() ? version->get<long long>() : 0;
}

RangeEnds EndsOf(const Json* range) {
  if (range == nullptr) return {};
  // Each end is read by itself, so a range with a bad end still gives its valid start.
  return {PositionField(*range, "start"), PositionField(*range, "end")};
}

std::optional<ContentChange> ChangeOf(const Json& change) {
  const auto text = StringField(change, "text");
  const Json* range = Field(change, "range");
  // Only a change without the "range" key replaces the whole text. A "range" of null is a field
  // that is there, so it goes on to the check of both ends and is refused.
  if (text && range == nullptr) return ContentChange{*text, std::nullopt};
  const RangeEnds ends = EndsOf(range);
  if (!text || !ends.start || !ends.end) return std::nullopt;
  return ContentChange{*text, Range{*ends.start, *ends.end}};
}

}  // namespace

std::optional<std::string> DocumentUriOf(const ParamsJson& params) {
  const Json* document = TextDocumentOf(params);
  return document != nullptr ? StringField(*document, "uri") : std::nullopt;
}

std::optional<Position> PositionOf(const ParamsJson& params) {
  return PositionField(params.value, "position");
}

RangeEnds RangeEndsOf(const ParamsJson& params) { return EndsOf(Field(params.value, "range")); }

bool OffersUtf8Positions(const ParamsJson& params) {
  const Json* general = Field(params.value, "capabilities");
  general = general != nullptr ? Field(*general, "general") : nullptr;
  const Json* offered = general != nullptr ? Field(*general, "positionEncodings") : nullptr;
  if (offered == nullptr || !offered->is_array()) return false;
  for (const Json& encoding : *offered) {
    if (encoding.is_string() && encoding.get<std::string>() == "utf-8") return true;
  }
  return false;
}

std::optional<DidOpenParams> DidOpenOf(const ParamsJson& params) {
  const Json* document = TextDocumentOf(params);
  const auto uri = DocumentUriOf(params);
  const auto text = document != nullptr ? StringField(*document, "text") : std::nullopt;
  if (!uri || !text) return std::nullopt;
  return DidOpenParams{*uri, *text, VersionOf(document)};
}

DidChangeParams DidChangeOf(const ParamsJson& params) {
  DidChangeParams change{std::nullopt, VersionOf(TextDocumentOf(params))};
  const Json* changes = Field(params.value, "contentChanges");
  if (changes == nullptr || !changes->is_array()) return change;
  std::vector<ContentChange> each;
  each.reserve(changes->size());
  for (const Json& one : *changes) {
    auto read = ChangeOf(one);
    // One unreadable change drops the whole list, because the positions of later changes count on
    // the text that earlier ones leave. The version is still returned.
    if (!read) return change;
    each.push_back(std::move(*read));
  }
  change.changes = std::move(each);
  return change;
}

ExecuteCommandParams ExecuteCommandOf(const ParamsJson& params) {
  ExecuteCommandParams execute{StringField(params.value, "command"), std::nullopt};
  const Json* arguments = Field(params.value, "arguments");
  // The emptiness test has to come before the access to element 0, which does no bounds check on a
  // constant array.
  if (arguments == nullptr || !arguments->is_array() || arguments->empty() ||
      !(*arguments)[0].is_string() || arguments->size() > 2) {
    return execute;
  }
  CompileArguments compile{(*arguments)[0].get<std::string>(), arguments->size() > 1, std::nullopt};
  // For ["a", 5] layout_given is true and layout stays empty, which keeps a layout of the wrong
  // type apart from none at all.
  if (compile.layout_given && (*arguments)[1].is_string()) {
    compile.layout = (*arguments)[1].get<std::string>();
  }
  execute.arguments = std::move(compile);
  return execute;
}

}  // namespace syllabra::lsp
