#ifndef COMPILE_LSP_PROTOCOL_PARAMS_H_
#define COMPILE_LSP_PROTOCOL_PARAMS_H_

#include <optional>
#include <string>
#include <vector>

#include "lsp/protocol_types.h"
#include "lsp/text_document.h"

namespace syllabra::lsp {

// A message's parameters as JSON, which only the protocol layer reads: the
// rest of the server asks for them by the functions below.
struct ParamsJson;

// The "textDocument.uri" of the parameters.
std::optional<std::string> DocumentUriOf(const ParamsJson& params);

// The "position" of the parameters.
std::optional<Position> PositionOf(const ParamsJson& params);

// The "range" of the parameters, each end where it is valid.
struct RangeEnds {
  std::optional<Position> start;
  std::optional<Position> end;
};
RangeEnds RangeEndsOf(const ParamsJson& params);

// Whether initialize's client offers UTF-8 positions.
bool OffersUtf8Positions(const ParamsJson& params);

struct DidOpenParams {
  std::string uri;
  std::string text;  // UTF-8
  long long version = 0;
};
std::optional<DidOpenParams> DidOpenOf(const ParamsJson& params);

// One change of didChange: the whole text when it names no range.
struct ContentChange {
  std::string text;  // UTF-8
  std::optional<Range> range;
};
struct DidChangeParams {
  // Nothing when a change names no text or no valid range.
  std::optional<std::vector<ContentChange>> changes;
  long long version = 0;
};
DidChangeParams DidChangeOf(const ParamsJson& params);

// The compile command's arguments: a document's URI, then perhaps a
// layout's name (nothing when the second argument is no string).
struct CompileArguments {
  std::string uri;
  bool layout_given = false;
  std::optional<std::string> layout;
};
struct ExecuteCommandParams {
  std::optional<std::string> command;
  // Nothing unless one or two arguments, the first a string.
  std::optional<CompileArguments> arguments;
};
ExecuteCommandParams ExecuteCommandOf(const ParamsJson& params);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_PROTOCOL_PARAMS_H_
