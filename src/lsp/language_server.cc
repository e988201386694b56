#include "lsp/language_server.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/rule_grammar.h"
#include "errors/diagnostic.h"
#include "lsp/file_uri.h"
#include "lsp/language_features.h"
#include "lsp/message_reader.h"
#include "lsp/rule_tokens.h"
#include "lsp/text_document.h"
#include "text/grouped_number.h"
#include "text/latin1.h"
#include "text/limits.h"
#include "text/utf8.h"

namespace syllabra::lsp {
namespace {

using Json = nlohmann::json;

// A message body larger than this is refused unread: a source of the
// whole text store is kTextStoreBytes, so no real document comes near it.
constexpr std::size_t kMostBodyBytes = std::size_t{64} << 20;
// Open documents held at once, and the most characters of one: a source
// of the whole text store is kTextStoreBytes, so no real one comes near. A
// document opened beyond the first, or grown past the second, is let go
// and told so, which bounds the server's memory.
constexpr std::size_t kMostDocuments = 64;
constexpr std::size_t kMostCharacters = std::size_t{1} << 20;

// The error codes of JSON-RPC and the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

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
    case TokenKind::kLoneLetter:
      return -1;  // the diagnostic marks it
  }
  return -1;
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
  // The text as the synthesizer's bytes, a code point that is none as "?",
  // whole and by line, as last checked.
  std::string bytes;
  std::vector<std::string> lines;
  CheckedSource checked;  // the text as it stands, checked
};

// The compile command's name, and its layouts by name.
constexpr std::string_view kCompileCommand = "compile.compile";

// A layout the compile command offers: its name, and the object's layout
// and extension, as the options /C and /A give them.
struct LayoutChoice {
  std::string_view name;
  ObjectLayout layout;
  std::string_view extension;
};
constexpr std::array<LayoutChoice, 3> kLayoutChoices = {{
    {"plain", {}, kPlainExtension},
    {"chained", {.chain_mode = true}, kChainedExtension},
    {"autoload", {.autoload_mode = true}, kAutoloadExtension},
}};

const LayoutChoice* LayoutNamed(std::string_view name) {
  for (const LayoutChoice& choice : kLayoutChoices) {
    if (choice.name == name) return &choice;
  }
  return nullptr;
}

// The kinds of message of window/showMessage.
constexpr int kErrorMessage = 1;
constexpr int kWarningMessage = 2;
constexpr int kInfoMessage = 3;

class Server {
 public:
  Server(Console& console, const ServerServices& services)
      : console_(console), services_(services) {}

  int Run() {
    MessageReader reader([this](std::span<char> buffer) { return console_.ReadInput(buffer); },
                         kMostBodyBytes);
    Json message;
    for (;;) {
      switch (reader.Next(message)) {
        case MessageReader::Status::kEnd:
          return Ended();
        case MessageReader::Status::kMalformed:
          SendError(nullptr, kParseError, "malformed message header");
          continue;
        case MessageReader::Status::kNotJson:
          SendError(nullptr, kParseError, "the message is not one JSON value");
          continue;
        case MessageReader::Status::kTooLarge:
          SendError(nullptr, kInvalidRequest,
                    "message too large: the most a message holds is " +
                        std::to_string(kMostBodyBytes >> 20) + " MiB");
          continue;
        case MessageReader::Status::kMessage:
          break;
      }
      if (const auto status = Handle(message)) return *status;
    }
  }

 private:
  // Handles one message; gives the exit status once the client said exit.
  std::optional<int> Handle(const Json& message) {
    const auto method = StringField(message, "method");
    const Json* id = Field(message, "id");
    if (!method) {
      // A response to nothing the server asked is passed over; anything
      // else without a method is no message.
      const bool response = id != nullptr && (Field(message, "result") != nullptr ||
                                              Field(message, "error") != nullptr);
      // An id of no valid kind is answered as none.
      const bool valid_id = id != nullptr && (id->is_number_integer() || id->is_string());
      if (!response) SendError(valid_id ? *id : Json(nullptr), kInvalidRequest, "no method");
      return std::nullopt;
    }
    if (id != nullptr && !id->is_number_integer() && !id->is_string()) {
      SendError(nullptr, kInvalidRequest, "an id must be a number or a string");
      return std::nullopt;
    }
    const Json no_params = Json::object();
    const Json* params = Field(message, "params");
    if (params == nullptr) params = &no_params;
    if (*method == "exit") return Ended();
    if (id == nullptr) {
      Notification(*method, *params);
      return std::nullopt;
    }
    Request(*id, *method, *params);
    return std::nullopt;
  }

  // The exit status of a session that ends now: 1 without a shutdown,
  // which standard error is told of, as the protocol's stream cannot be.
  int Ended() {
    if (shut_down_) return 0;
    console_.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError,
                                            "--lsp: the session ended without a shutdown request",
                                            console_.StyleOfDiagnostics()));
    return 1;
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
    if (method == "workspace/executeCommand") return ExecuteCommand(id, params);
    if (method == "textDocument/codeLens") return Status(id, UriOf(params).value_or(""), document);
    if (method == "textDocument/codeAction") {
      return CodeActions(id, UriOf(params).value_or(""), document, params);
    }
    if (method == "textDocument/formatting") return FormatLines(id, document, std::nullopt);
    if (method == "textDocument/rangeFormatting") {
      const Json* range = Field(params, "range");
      const auto start = range != nullptr ? PositionField(*range, "start") : std::nullopt;
      const auto end = range != nullptr ? PositionField(*range, "end") : std::nullopt;
      if (!start || !end) return SendError(id, kInvalidParams, "a range is needed");
      return FormatLines(id, document, std::pair{start->line, end->line});
    }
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
        {"executeCommandProvider", {{"commands", {kCompileCommand}}}},
        {"documentFormattingProvider", true},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix", "source.fixAll"}}}},
        {"codeLensProvider", Json::object()},
        {"documentRangeFormattingProvider", true},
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
    if (documents_.count(*uri) == 0 && documents_.size() >= kMostDocuments) {
      return LetGo(*uri, "more documents are open than the server holds");
    }
    OpenDocument& open = documents_[*uri];
    open.text.Replace(DecodeUtf8(*text));
    open.version = VersionOf(*document);
    Publish(*uri);
  }

  static long long VersionOf(const Json& document) {
    const Json* version = Field(document, "version");
    return version != nullptr && version->is_number_integer() ? version->get<long long>() : 0;
  }

  // A change that cannot be applied as the editor applied it lets the
  // document go: its text would drift from the editor's without a word.
  void ChangeDocument(const Json& params) {
    OpenDocument* document = DocumentOf(params);
    if (document == nullptr) return;
    const Json* changes = Field(params, "contentChanges");
    if (changes == nullptr || !changes->is_array()) return LetGo(*UriOf(params), kOutOfStep);
    for (const Json& change : *changes) {
      const auto text = StringField(change, "text");
      const Json* range = Field(change, "range");
      if (text && range == nullptr) {
        document->text.Replace(DecodeUtf8(*text));
        continue;
      }
      const auto start = range != nullptr ? PositionField(*range, "start") : std::nullopt;
      const auto end = range != nullptr ? PositionField(*range, "end") : std::nullopt;
      if (!text || !start || !end) return LetGo(*UriOf(params), kOutOfStep);
      document->text.Change(*start, *end, DecodeUtf8(*text), encoding_);
    }
    if (const Json* versioned = Field(params, "textDocument")) {
      document->version = VersionOf(*versioned);
    }
    Publish(*UriOf(params));
  }

  static constexpr std::string_view kOutOfStep =
      "a change to it names no text or no valid range, so the server's copy would be out of "
      "step with the editor's; close and open it again";

  // Holds nothing of the document `uri`, takes back its diagnostics, which
  // no longer stand for it, and tells the user why.
  void LetGo(const std::string& uri, std::string_view why) {
    documents_.erase(uri);
    SendNotification("textDocument/publishDiagnostics",
                     {{"uri", uri}, {"diagnostics", Json::array()}});
    SendNotification(
        "window/showMessage",
        {{"type", kWarningMessage}, {"message", uri + ": not checked: " + std::string(why)}});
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
    if (document.text.text().size() > kMostCharacters) {
      return LetGo(uri, "it is larger than the server holds (1,048,576 characters)");
    }
    Json diagnostics = Json::array();
    const TextDocument& text = document.text;
    const std::u32string& code_points = text.text();
    // Built in place: the strings keep their room from one change to the
    // next, so that a change of one letter allocates next to nothing.
    std::string& bytes = document.bytes;
    bytes.resize(code_points.size());
    // Cut to bytes in one plain pass, then the rare character that is none
    // set to "?".
    std::transform(code_points.begin(), code_points.end(), bytes.begin(),
                   [](char32_t c) { return static_cast<char>(c); });
    const auto is_no_byte = [](char32_t c) { return c > 0xFF; };
    for (auto at = std::find_if(code_points.begin(), code_points.end(), is_no_byte);
         at != code_points.end(); at = std::find_if(at + 1, code_points.end(), is_no_byte)) {
      const auto i = static_cast<std::size_t>(at - code_points.begin());
      bytes[i] = '?';
      diagnostics.push_back(
          {{"range", RangeOf(text, i, i + 1)},
           {"severity", 1},
           {"source", "compile"},
           {"code", "not-a-byte"},
           {"message", "this character is no byte of the synthesizer's character set"}});
    }
    document.lines.resize(text.line_count());
    for (std::size_t line = 0; line < text.line_count(); ++line) {
      document.lines[line].assign(bytes, text.LineStart(line), text.Line(line).size());
    }
    const auto path = PathOfFileUri(uri, windows_paths_);
    document.checked = services_.check(path.value_or(uri), DocumentBytes(document));
    std::erase_if(document.checked.findings,
                  [&text](const Finding& finding) { return ComparesAStandIn(text, finding); });
    for (const Finding& finding : document.checked.findings) {
      diagnostics.push_back(DiagnosticJson(uri, document, finding));
    }
    SendNotification("textDocument/publishDiagnostics",
                     {{"uri", uri}, {"version", document.version}, {"diagnostics", diagnostics}});
  }

  // Whether `finding` compares two rules of which one holds a character
  // that is no byte: the check saw it as "?", so rules or pattern parts
  // that differ there could seem the same. Such a line has its error.
  static bool ComparesAStandIn(const TextDocument& text, const Finding& finding) {
    if (finding.code != NameOf(WarningKind::kDuplicateRule) &&
        finding.code != NameOf(WarningKind::kConflictingRule)) {
      return false;
    }
    const auto stands_in = [&text](std::size_t line) {
      return line != 0 && line <= text.line_count() && !AllBytes(text.Line(line - 1));
    };
    return stands_in(finding.line) ||
           std::any_of(finding.notes.begin(), finding.notes.end(),
                       [&](const FindingNote& note) { return stands_in(note.line); });
  }

  // A finding of the check as the protocol's diagnostic: its range, its
  // kind's name as the code, its notes as related places and, for clients
  // that show only the message, in the message too.
  Json DiagnosticJson(const std::string& uri, const OpenDocument& document,
                      const Finding& finding) const {
    const std::size_t line = finding.line == 0 ? 0 : finding.line - 1;
    const std::size_t length = line < document.lines.size() ? document.lines[line].size() : 0;
    Json range = line < document.lines.size()
                     ? LineRange(document, line, std::min(finding.range.start, length),
                                 std::min(finding.range.end, length))
                     : Json{{"start", {{"line", 0}, {"character", 0}}},
                            {"end", {{"line", 0}, {"character", 0}}}};
    std::string message = finding.message;
    Json related = Json::array();
    for (const FindingNote& note : finding.notes) {
      message += "\nnote: " + note.message;
      const std::size_t note_line = note.line == 0 ? line : note.line - 1;
      if (note_line < document.lines.size()) {
        related.push_back({{"location", LineLocation(document, uri, note_line)},
                           {"message", Latin1AsUtf8(note.message)}});
      }
    }
    Json diagnostic = {{"range", std::move(range)},
                       {"severity", finding.severity == Severity::kError ? 1 : 2},
                       {"source", "compile"},
                       {"code", finding.code},
                       {"message", Latin1AsUtf8(message)}};
    if (!related.empty()) diagnostic["relatedInformation"] = std::move(related);
    if (finding.exact_duplicate) diagnostic["tags"] = {1};  // Unnecessary
    return diagnostic;
  }

  // The file's use of the synthesizer's limits, as a lens on its first
  // line that compiles it when chosen: its rules, the text store, which
  // also holds the run's slot lists and names, and, where the run would
  // get that far, its own figure of the memory the rules take.
  void Status(const Json& id, const std::string& uri, const OpenDocument* document) {
    if (document == nullptr || document->lines.empty() || !document->checked.is_source) {
      return SendResult(id, Json::array());
    }
    const CheckedSource& checked = document->checked;
    std::string title = Grouped(checked.rules) + " of " + Grouped(kMostRules) + " rules, " +
                        Grouped(checked.store_used) + " of " + TextStoreWords() +
                        " of the text store with its slot lists and names";
    const bool compiles =
        AllBytes(document->text.text()) &&
        std::none_of(checked.findings.begin(), checked.findings.end(),
                     [](const Finding& finding) { return finding.severity == Severity::kError; });
    if (compiles) title += "; Total RAM used: " + std::to_string(checked.ram_used) + " bytes";
    SendResult(
        id,
        Json::array({{{"range", LineRange(*document, 0, 0, 0)},
                      {"command",
                       {{"title", title}, {"command", kCompileCommand}, {"arguments", {uri}}}}}}));
  }

  // Quick fixes for the findings in the range asked about: each certain fix,
  // the deletion of a rule that changes nothing; and all certain fixes at
  // once as the source's fixAll.
  void CodeActions(const Json& id, const std::string& uri, const OpenDocument* document,
                   const Json& params) {
    Json actions = Json::array();
    if (document == nullptr) return SendResult(id, actions);
    const Json* range = Field(params, "range");
    const auto start = range != nullptr ? PositionField(*range, "start") : std::nullopt;
    const auto end = range != nullptr ? PositionField(*range, "end") : std::nullopt;
    const std::size_t first = start ? start->line : 0;
    const std::size_t last = end ? end->line : document->lines.size();
    Json all_fixes = Json::array();
    // A fix writes more; one that would push the rules past the text store
    // is not offered. Where all of them fit together, each fits alone.
    const std::vector<Finding>& findings = document->checked.findings;
    const bool all_fit = services_.fix_fits(document->bytes, WithFixes(document->bytes, findings));
    const auto fits = [&](const Finding& finding) {
      return all_fit || services_.fix_fits(document->bytes, WithFixes(document->bytes, {finding}));
    };
    for (const Finding& finding : findings) {
      if (finding.line == 0 || finding.line - 1 >= document->lines.size()) continue;
      const std::size_t line = finding.line - 1;
      const bool asked = line >= first && line <= last;
      Json diagnostics = Json::array({DiagnosticJson(uri, *document, finding)});
      if (finding.fix && (asked ? fits(finding) : all_fit)) {
        const Json edit = {
            {"range", LineRange(*document, line, finding.fix->range.start, finding.fix->range.end)},
            {"newText", Latin1AsUtf8(finding.fix->text)}};
        all_fixes.push_back(edit);
        if (asked) {
          const std::string title =
              finding.fix_title.empty() ? "Write \"" + finding.fix->text + "\"" : finding.fix_title;
          actions.push_back({{"title", Latin1AsUtf8(title)},
                             {"kind", "quickfix"},
                             {"isPreferred", true},
                             {"diagnostics", diagnostics},
                             {"edit", {{"changes", {{uri, Json::array({edit})}}}}}});
        }
      }
      if (finding.exact_duplicate && asked) {
        const std::size_t next = line + 1 < document->text.line_count()
                                     ? document->text.LineStart(line + 1)
                                     : document->text.text().size();
        const Json edit = {{"range", RangeOf(document->text, document->text.LineStart(line), next)},
                           {"newText", ""}};
        actions.push_back({{"title", "Delete the rule given again"},
                           {"kind", "quickfix"},
                           {"diagnostics", diagnostics},
                           {"edit", {{"changes", {{uri, Json::array({edit})}}}}}});
      }
    }
    if (!all_fixes.empty() && all_fit) {
      actions.push_back({{"title", "Fix every rule where the fix is certain"},
                         {"kind", "source.fixAll"},
                         {"edit", {{"changes", {{uri, all_fixes}}}}}});
    }
    SendResult(id, actions);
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
    SendResult(id, {{"contents", {{"kind", "markdown"}, {"value", Latin1AsUtf8(*text)}}}});
  }

  void Complete(const Json& id, const OpenDocument* document, const Json& params) {
    Json items = Json::array();
    if (const auto place = document != nullptr ? PlaceOf(*document, params) : std::nullopt) {
      const std::string& line = document->lines[place->first];
      const std::size_t start = CompletionStart(line, place->second);
      for (const Completion& item : CompletionsAt(line, place->second)) {
        // The protocol's CompletionItemKind: Constant for a name that
        // stands for its code, Text for a letter that stands for itself.
        const int kind = item.kind == Completion::Kind::kPhonemeName ? 21 : 1;
        items.push_back({{"label", item.label},
                         {"kind", kind},
                         {"detail", Latin1AsUtf8(item.detail)},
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
        symbols.push_back({{"name", Latin1AsUtf8(symbol.name)},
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

  // The formatter's edits: one for each changed line of `lines` (all when
  // none are given), within the line; line ends are never changed here.
  void FormatLines(const Json& id, const OpenDocument* document,
                   std::optional<std::pair<std::size_t, std::size_t>> lines) {
    if (document == nullptr) return SendResult(id, nullptr);
    const auto formatted = services_.format(DocumentBytes(*document));
    if (!formatted) return SendError(id, kRequestFailed, "the formatter could not prove its work");
    // The formatter keeps every line, so line n stays line n.
    std::vector<std::string_view> new_lines;
    ForEachSourceLine(*formatted,
                      [&](const SourceTextLine& line) { new_lines.push_back(line.text); });
    Json edits = Json::array();
    const std::size_t first = lines ? lines->first : 0;
    const std::size_t last = lines ? lines->second : document->lines.size();
    for (std::size_t line = first; line <= last && line < new_lines.size(); ++line) {
      // A Ctrl-Z and all after it stay as they are, and so does a line
      // that holds a character that is no byte: the formatter saw it as "?".
      const std::string_view old_line = std::string_view(document->lines[line])
                                            .substr(0, document->lines[line].find(kEndOfFileMark));
      if (!AllBytes(document->text.Line(line)) || new_lines[line] == old_line) continue;
      edits.push_back({{"range", LineRange(*document, line, 0, old_line.size())},
                       {"newText", Latin1AsUtf8(new_lines[line])}});
    }
    SendResult(id, edits);
  }

  // Whether every character of `text` is a byte of the synthesizer's.
  static bool AllBytes(std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), [](char32_t c) { return c <= 0xFF; });
  }

  // The synthesizer's bytes of a document's whole text, line ends as they
  // stand; a character that is no byte stands as "?".
  static const std::string& DocumentBytes(const OpenDocument& document) { return document.bytes; }

  // The compile command: arguments [uri] or [uri, "plain" | "chained" |
  // "autoload"]. The document's text as it stands in the editor is
  // compiled, and its object written beside it under the name settled
  // here; the user is told what was written, or why nothing was.
  void ExecuteCommand(const Json& id, const Json& params) {
    const auto command = StringField(params, "command");
    if (!command || *command != kCompileCommand) {
      return SendError(id, kInvalidParams, "unknown command");
    }
    const Json* arguments = Field(params, "arguments");
    if (arguments == nullptr || !arguments->is_array() || arguments->empty() ||
        !(*arguments)[0].is_string() || arguments->size() > 2) {
      return Refuse(id, kInvalidParams,
                    "compile.compile takes a document's URI, then plain, chained or autoload");
    }
    const std::string uri = (*arguments)[0].get<std::string>();
    const LayoutChoice* layout = kLayoutChoices.data();  // plain, the first
    if (arguments->size() > 1) {
      layout =
          (*arguments)[1].is_string() ? LayoutNamed((*arguments)[1].get<std::string>()) : nullptr;
      if (layout == nullptr) {
        return Refuse(id, kInvalidParams,
                      uri + ": not compiled: the layout is plain, chained or autoload");
      }
    }
    const auto found = documents_.find(uri);
    if (found == documents_.end()) {
      return Refuse(id, kInvalidParams,
                    uri + ": not compiled: the server holds no open document of that URI");
    }
    if (!found->second.checked.is_source) {
      return Refuse(id, kInvalidParams,
                    uri + ": not compiled: it is a file of expectations, which nothing compiles");
    }
    const auto path = PathOfFileUri(uri, windows_paths_);
    const auto object = path ? ObjectPathOf(*path, layout->extension, path_syntax()) : std::nullopt;
    if (!object) {
      return Refuse(id, kInvalidParams,
                    uri +
                        ": not compiled: the document is no file of this machine, so its object "
                        "has no place beside it; save it as a file first");
    }
    // Compiled, such a character would be the "?" it stands as.
    if (!AllBytes(found->second.text.text())) {
      return Refuse(id, kRequestFailed,
                    uri +
                        ": not compiled: it holds characters that are no bytes of the "
                        "synthesizer's, marked as errors");
    }
    const CompileOutcome outcome =
        services_.compile({*path, *object, layout->layout, DocumentBytes(found->second)});
    SendNotification(
        "window/showMessage",
        {{"type", outcome.written ? kInfoMessage : kErrorMessage}, {"message", outcome.message}});
    if (!outcome.written) return SendError(id, kRequestFailed, outcome.message);
    SendResult(id, outcome.message);
  }

  // Answers the compile command with why it did nothing, and shows the
  // user the same, as a client may show neither an answer nor an error.
  void Refuse(const Json& id, int code, const std::string& reason) {
    SendNotification("window/showMessage", {{"type", kErrorMessage}, {"message", reason}});
    SendError(id, code, reason);
  }

  const PathSyntax& path_syntax() const {
    return windows_paths_ ? kWindowsPathSyntax : kPosixPathSyntax;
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

  // `message` is UTF-8, as every message of the server's is.
  void SendError(const Json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  void SendNotification(const std::string& method, Json params) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  Console& console_;
  const ServerServices& services_;
#ifdef _WIN32
  bool windows_paths_ = true;
#else
  bool windows_paths_ = false;
#endif
  bool initialized_ = false;
  bool shut_down_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  std::map<std::string, OpenDocument> documents_;
};

}  // namespace

int RunLanguageServer(Console& console, const ServerServices& services) {
  return Server(console, services).Run();
}

}  // namespace syllabra::lsp
