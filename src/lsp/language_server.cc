#include "lsp/language_server.h"

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/language_features.h"
#include "lsp/message_reader.h"
#include "lsp/rule_tokens.h"
#include "lsp/text_document.h"

namespace syllabra::lsp {
namespace {

using Json = nlohmann::json;

// A message body larger than this is read past: a source of the whole text
// store is 32 KiB, so no real document comes near it.
constexpr std::size_t kMostBodyBytes = std::size_t{8} << 20;
// Open documents held at once; one opened beyond it is not checked.
constexpr std::size_t kMostDocuments = 200;

// The error codes of JSON-RPC and the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// The semantic token types, in the order of the legend.
const std::vector<std::string> kTokenTypes = {"comment",  "string",   "operator", "keyword",
                                              "function", "variable", "number"};

int TokenType(TokenKind kind) {
  switch (kind) {
    case TokenKind::kComment:
      return 0;
    case TokenKind::kPattern:
      return 1;
    case TokenKind::kBracket:
    case TokenKind::kPunctuation:
      return 2;
    case TokenKind::kSeparator:
      return 3;
    case TokenKind::kPhoneme:
      return 4;
    case TokenKind::kLetter:
      return 5;
    case TokenKind::kDigit:
      return 6;
    case TokenKind::kUnknownPair:
      return -1;  // the diagnostic marks it
  }
  return -1;
}

// Bytes of the synthesizer as text for the client: byte b is U+00b.
std::string TextOfBytes(std::string_view bytes) {
  std::u32string code_points;
  for (const char c : bytes) code_points.push_back(static_cast<unsigned char>(c));
  return EncodeUtf8(code_points);
}

// A field of an object, if it is there and of the kind asked for.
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

// An open document: the editor's text, and the same as the synthesizer's
// bytes, line by line.
struct OpenDocument {
  TextDocument text;
  long long version = 0;
  std::vector<std::string> lines;
};

class Server {
 public:
  explicit Server(Console& console) : console_(console) {}

  int Run() {
    MessageReader reader([this](std::span<char> buffer) { return console_.ReadInput(buffer); },
                         kMostBodyBytes);
    std::string body;
    for (;;) {
      switch (reader.Next(body)) {
        case MessageReader::Status::kEnd:
          return shut_down_ ? 0 : 1;
        case MessageReader::Status::kMalformed:
          SendError(nullptr, kParseError, "malformed message header");
          continue;
        case MessageReader::Status::kTooLarge:
          SendError(nullptr, kInvalidRequest, "message too large");
          continue;
        case MessageReader::Status::kMessage:
          break;
      }
      if (const auto status = Handle(body)) return *status;
    }
  }

 private:
  // Handles one message; gives the exit status once the client said exit.
  std::optional<int> Handle(const std::string& body) {
    const Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      SendError(nullptr, kParseError, "the message is not JSON");
      return std::nullopt;
    }
    const auto method = StringField(message, "method");
    const Json* id = Field(message, "id");
    if (!method) {
      // A response to nothing the server asked is passed over; anything
      // else without a method is no message.
      const bool response = id != nullptr && (Field(message, "result") != nullptr ||
                                              Field(message, "error") != nullptr);
      if (!response) SendError(id != nullptr ? *id : Json(nullptr), kInvalidRequest, "no method");
      return std::nullopt;
    }
    if (id != nullptr && !id->is_number_integer() && !id->is_string()) {
      SendError(nullptr, kInvalidRequest, "an id must be a number or a string");
      return std::nullopt;
    }
    const Json no_params = Json::object();
    const Json* params = Field(message, "params");
    if (params == nullptr) params = &no_params;
    if (*method == "exit") return shut_down_ ? 0 : 1;
    if (id == nullptr) {
      Notification(*method, *params);
      return std::nullopt;
    }
    Request(*id, *method, *params);
    return std::nullopt;
  }

  void Request(const Json& id, const std::string& method, const Json& params) {
    if (!initialized_ && method != "initialize") {
      SendError(id, kServerNotInitialized, "the server is not initialized");
      return;
    }
    if (shut_down_) {
      SendError(id, kInvalidRequest, "the server is shut down");
      return;
    }
    if (method == "initialize") return Initialize(id, params);
    if (method == "shutdown") {
      shut_down_ = true;
      return SendResult(id, nullptr);
    }
    OpenDocument* document = DocumentOf(params);
    if (method == "compile/documentText") {
      if (document == nullptr) return SendError(id, kInvalidParams, "no such document");
      return SendResult(id, EncodeUtf8(document->text.text()));
    }
    if (method == "textDocument/hover") return Hover(id, document, params);
    if (method == "textDocument/completion") return Complete(id, document, params);
    if (method == "textDocument/semanticTokens/full") return SemanticTokens(id, document);
    if (method == "textDocument/documentSymbol") return Symbols(id, document);
    if (method == "textDocument/definition") return Definition(id, document, params);
    if (method == "textDocument/references") return References(id, document, params);
    SendError(id, kMethodNotFound, "unknown method " + method);
  }

  void Notification(const std::string& method, const Json& params) {
    if (!initialized_ || shut_down_) return;
    if (method == "textDocument/didOpen") return Open(params);
    if (method == "textDocument/didChange") return ChangeDocument(params);
    if (method == "textDocument/didClose") return Close(params);
    if (method == "textDocument/didSave") {
      if (const auto uri = UriOf(params)) Publish(*uri);
    }
    // Anything else, "$/cancelRequest" and "initialized" among them, asks
    // for nothing.
  }

  void Initialize(const Json& id, const Json& params) {
    if (initialized_) return SendError(id, kInvalidRequest, "initialize came twice");
    initialized_ = true;
    encoding_ = PositionEncoding::kUtf16;
    const Json* general = Field(params, "capabilities");
    general = general != nullptr ? Field(*general, "general") : nullptr;
    const Json* offered = general != nullptr ? Field(*general, "positionEncodings") : nullptr;
    if (offered != nullptr && offered->is_array()) {
      for (const Json& encoding : *offered) {
        if (encoding.is_string() && encoding.get<std::string>() == "utf-8") {
          encoding_ = PositionEncoding::kUtf8;
        }
      }
    }
    Json capabilities = {
        {"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", true}}},
        {"hoverProvider", true},
        {"completionProvider", Json::object()},
        {"documentSymbolProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"semanticTokensProvider",
         {{"legend", {{"tokenTypes", kTokenTypes}, {"tokenModifiers", Json::array()}}},
          {"full", true}}},
    };
    SendResult(id,
               {{"capabilities", std::move(capabilities)}, {"serverInfo", {{"name", "compile"}}}});
  }

  // --- Documents.

  static std::optional<std::string> UriOf(const Json& params) {
    const Json* document = Field(params, "textDocument");
    return document != nullptr ? StringField(*document, "uri") : std::nullopt;
  }

  OpenDocument* DocumentOf(const Json& params) {
    const auto uri = UriOf(params);
    if (!uri) return nullptr;
    const auto found = documents_.find(*uri);
    return found == documents_.end() ? nullptr : &found->second;
  }

  void Open(const Json& params) {
    const Json* document = Field(params, "textDocument");
    const auto uri = UriOf(params);
    const auto text = document != nullptr ? StringField(*document, "text") : std::nullopt;
    if (!uri || !text) return;
    if (documents_.count(*uri) == 0 && documents_.size() >= kMostDocuments) return;
    OpenDocument& open = documents_[*uri];
    open.text.Replace(DecodeUtf8(*text));
    open.version = VersionOf(*document);
    Publish(*uri);
  }

  static long long VersionOf(const Json& document) {
    const Json* version = Field(document, "version");
    return version != nullptr && version->is_number_integer() ? version->get<long long>() : 0;
  }

  void ChangeDocument(const Json& params) {
    OpenDocument* document = DocumentOf(params);
    const Json* changes = Field(params, "contentChanges");
    if (document == nullptr || changes == nullptr || !changes->is_array()) return;
    for (const Json& change : *changes) {
      const auto text = StringField(change, "text");
      if (!text) continue;
      const Json* range = Field(change, "range");
      if (range == nullptr) {
        document->text.Replace(DecodeUtf8(*text));
        continue;
      }
      const auto start = PositionField(*range, "start");
      const auto end = PositionField(*range, "end");
      if (start && end) document->text.Change(*start, *end, DecodeUtf8(*text), encoding_);
    }
    if (const Json* versioned = Field(params, "textDocument")) {
      document->version = VersionOf(*versioned);
    }
    Publish(*UriOf(params));
  }

  void Close(const Json& params) {
    const auto uri = UriOf(params);
    if (!uri || documents_.erase(*uri) == 0) return;
    SendNotification("textDocument/publishDiagnostics",
                     {{"uri", *uri}, {"diagnostics", Json::array()}});
  }

  // The document's lines as the synthesizer's bytes; a code point that is
  // no byte of its character set stands as "?" and is reported.
  void Publish(const std::string& uri) {
    OpenDocument& document = documents_.at(uri);
    document.lines.clear();
    Json diagnostics = Json::array();
    const TextDocument& text = document.text;
    for (std::size_t line = 0; line < text.line_count(); ++line) {
      std::string bytes;
      const std::u32string_view code_points = text.Line(line);
      for (std::size_t i = 0; i < code_points.size(); ++i) {
        const char32_t c = code_points[i];
        if (c <= 0xFF) {
          bytes += static_cast<char>(c);
          continue;
        }
        bytes += '?';
        const std::size_t offset = text.LineStart(line) + i;
        diagnostics.push_back(
            {{"range", RangeOf(text, offset, offset + 1)},
             {"severity", 1},
             {"source", "compile"},
             {"code", "not-a-byte"},
             {"message", "this character is no byte of the synthesizer's character set"}});
      }
      document.lines.push_back(std::move(bytes));
    }
    SendNotification("textDocument/publishDiagnostics",
                     {{"uri", uri}, {"version", document.version}, {"diagnostics", diagnostics}});
  }

  // --- Positions: the client's and the byte columns of the lines.

  Json PositionJson(const TextDocument& text, std::size_t offset) const {
    const Position position = text.PositionOf(offset, encoding_);
    return {{"line", position.line}, {"character", position.character}};
  }

  Json RangeOf(const TextDocument& text, std::size_t from, std::size_t to) const {
    return {{"start", PositionJson(text, from)}, {"end", PositionJson(text, to)}};
  }

  Json LineRange(const OpenDocument& document, std::size_t line, std::size_t from,
                 std::size_t to) const {
    const std::size_t start = document.text.LineStart(line);
    return RangeOf(document.text, start + from, start + to);
  }

  // The line and byte column of the position in `params`.
  std::optional<std::pair<std::size_t, std::size_t>> PlaceOf(const OpenDocument& document,
                                                             const Json& params) const {
    const auto position = PositionField(params, "position");
    if (!position || position->line >= document.lines.size()) return std::nullopt;
    const std::size_t offset = document.text.Offset(*position, encoding_);
    return std::pair{position->line, offset - document.text.LineStart(position->line)};
  }

  // --- Features.

  void Hover(const Json& id, const OpenDocument* document, const Json& params) {
    const auto place = document != nullptr ? PlaceOf(*document, params) : std::nullopt;
    const auto text =
        place ? HoverText(document->lines, place->first, place->second) : std::nullopt;
    if (!text) return SendResult(id, nullptr);
    SendResult(id, {{"contents", {{"kind", "markdown"}, {"value", TextOfBytes(*text)}}}});
  }

  void Complete(const Json& id, const OpenDocument* document, const Json& params) {
    Json items = Json::array();
    if (const auto place = document != nullptr ? PlaceOf(*document, params) : std::nullopt) {
      const std::string& line = document->lines[place->first];
      const std::size_t start = CompletionStart(line, place->second);
      for (const Completion& item : CompletionsAt(line, place->second)) {
        items.push_back({{"label", item.label},
                         {"detail", TextOfBytes(item.detail)},
                         {"textEdit",
                          {{"range", LineRange(*document, place->first, start, place->second)},
                           {"newText", item.label}}}});
      }
    }
    SendResult(id, {{"isIncomplete", false}, {"items", items}});
  }

  void SemanticTokens(const Json& id, const OpenDocument* document) {
    Json data = Json::array();
    if (document != nullptr) {
      Position previous;
      for (std::size_t line = 0; line < document->lines.size(); ++line) {
        for (const Token& token : TokensOfLine(document->lines[line])) {
          const int type = TokenType(token.kind);
          if (type < 0) continue;
          const std::size_t start = document->text.LineStart(line) + token.start;
          const Position from = document->text.PositionOf(start, encoding_);
          const Position to = document->text.PositionOf(start + token.length, encoding_);
          data.push_back(from.line - previous.line);
          data.push_back(from.line == previous.line ? from.character - previous.character
                                                    : from.character);
          data.push_back(to.character - from.character);
          data.push_back(type);
          data.push_back(0);
          previous = from;
        }
      }
    }
    SendResult(id, {{"data", data}});
  }

  void Symbols(const Json& id, const OpenDocument* document) {
    Json symbols = Json::array();
    if (document != nullptr) {
      for (const Symbol& symbol : SymbolsOf(document->lines)) {
        const Json range =
            LineRange(*document, symbol.line, 0, document->lines[symbol.line].size());
        symbols.push_back({{"name", TextOfBytes(symbol.name)},
                           {"kind", 14},  // Constant
                           {"range", range},
                           {"selectionRange", range}});
      }
    }
    SendResult(id, symbols);
  }

  Json LineLocation(const OpenDocument& document, const std::string& uri, std::size_t line) const {
    return {{"uri", uri}, {"range", LineRange(document, line, 0, document.lines[line].size())}};
  }

  void Definition(const Json& id, const OpenDocument* document, const Json& params) {
    const auto place = document != nullptr ? PlaceOf(*document, params) : std::nullopt;
    const auto line = place ? DefinitionOf(document->lines, place->first) : std::nullopt;
    if (!line) return SendResult(id, nullptr);
    SendResult(id, LineLocation(*document, *UriOf(params), *line));
  }

  void References(const Json& id, const OpenDocument* document, const Json& params) {
    Json locations = Json::array();
    if (const auto place = document != nullptr ? PlaceOf(*document, params) : std::nullopt) {
      for (const std::size_t line : ReferencesOf(document->lines, place->first)) {
        locations.push_back(LineLocation(*document, *UriOf(params), line));
      }
    }
    SendResult(id, locations);
  }

  // --- Sending.

  void Send(const Json& message) {
    // Every string is built from code points, so nothing is replaced here;
    // the handler only keeps a stray byte from ending the server.
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    console_.Write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    console_.Flush();
  }

  void SendResult(const Json& id, Json result) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  }

  void SendError(const Json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"},
          {"id", id},
          {"error", {{"code", code}, {"message", TextOfBytes(message)}}}});
  }

  void SendNotification(const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  Console& console_;
  bool initialized_ = false;
  bool shut_down_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  std::map<std::string, OpenDocument> documents_;
};

}  // namespace

int RunLanguageServer(Console& console) { return Server(console).Run(); }

}  // namespace syllabra::lsp
