#ifndef COMPILE_LSP_PROTOCOL_TYPES_H_
#define COMPILE_LSP_PROTOCOL_TYPES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lsp/text_document.h"

namespace syllabra::lsp {

// The protocol's values as the server builds them, in the client's
// positions; only the protocol layer turns them into JSON and back.

// The id of a request: a number or a string.
using RequestId = std::variant<std::int64_t, std::uint64_t, std::string>;

struct Range {
  Position start;
  Position end;
};

struct Location {
  std::string uri;
  Range range;
};

struct TextEdit {
  Range range;
  std::string new_text;  // UTF-8
};

// The protocol's DiagnosticSeverity.
enum class DiagnosticSeverity { kError = 1, kWarning = 2 };

struct RelatedInformation {
  Location location;
  std::string message;  // UTF-8
};

// A diagnostic of the server's, its source "compile".
struct Diagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::kError;
  std::string code;
  std::string message;  // UTF-8
  std::vector<RelatedInformation> related;
  bool unnecessary = false;  // shown faded: the rule changes nothing
};

struct PublishedDiagnostics {
  std::string uri;
  std::optional<long long> version;
  // The diagnostics as the protocol's JSON texts, each as DiagnosticJson
  // writes it, between commas: a diagnostic that stands from one change to
  // the next is written once and copied.
  std::string diagnostics;

  void Add(std::string_view diagnostic_json) {
    if (!diagnostics.empty()) diagnostics += ',';
    diagnostics += diagnostic_json;
  }
};

// The protocol's CompletionItemKind: Constant for a name that stands for
// its code, Text for a letter that stands for itself.
enum class CompletionItemKind { kText = 1, kConstant = 21 };

struct CompletionItem {
  std::string label;
  CompletionItemKind kind = CompletionItemKind::kText;
  std::string detail;  // UTF-8
  TextEdit edit;
};

// A symbol of kind Constant, its range its selection range too.
struct DocumentSymbol {
  std::string name;  // UTF-8
  Range range;
};

struct CodeAction {
  std::string title;  // UTF-8
  std::string kind;   // "quickfix" or "source.fixAll"
  bool preferred = false;
  std::optional<std::vector<Diagnostic>> diagnostics;
  std::string uri;  // the document the edits change
  std::vector<TextEdit> edits;
};

// A lens that runs `command` with the one argument `argument`.
struct CodeLens {
  Range range;
  std::string title;
  std::string command;
  std::string argument;
};

// The error codes of JSON-RPC and the protocol.
enum class ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
};

// The kinds of message of window/showMessage.
enum class MessageType { kError = 1, kWarning = 2, kInfo = 3 };

// What initialize answers beyond the fixed capabilities.
struct ServerCapabilities {
  PositionEncoding encoding = PositionEncoding::kUtf16;
  std::string compile_command;
  std::vector<std::string> token_types;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_PROTOCOL_TYPES_H_
