/*
 * Looks up one field at a time in parsed JSON and turns both a missing field and one of the wrong
 * type into an empty result, so that callers test for one thing and a malformed message makes no
 * lookup throw.
 */
#include "lsp/protocol_json.h"

namespace syllabra::lsp {

const Json* Field(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> StringField(const Json& object, std::string_view name) {
  const Json* field = Field(object, name);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return field->get<std::string>();
}

std::optional<std::size_t> NumberField(const Json& object, std::string_view name) {
  const Json* field = Field(object, name);
  // The parser stores an integer as unsigned only when it has no minus sign, so -1 and 1.5 both
  // give nothing.
  if (field == nullptr || !field->is_number_unsigned()) return std::nullopt;
  return field->get<std::size_t>();
}

std::optional<Position> PositionField(const Json& object, std::string_view name) {
  const Json* field = Field(object, name);
  if (field == nullptr) return std::nullopt;
  const auto line = NumberField(*field, "line");
  const auto character = NumberField(*field, "character");
  if (!line || !character) return std::nullopt;
  return Position{*line, *character};
}

}  // namespace syllabra::lsp
