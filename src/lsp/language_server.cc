// The dispatcher: each method to its handler, and the session's life from
// initialize to exit.
#include "lsp/language_server.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "errors/diagnostic.h"
#include "lsp/compile_command.h"
#include "lsp/document_store.h"
#include "lsp/document_sync.h"
#include "lsp/edit_replies.h"
#include "lsp/lookup_replies.h"
#include "lsp/protocol_channel.h"
#include "lsp/protocol_params.h"
#include "text/utf8.h"

namespace syllabra::lsp {
namespace {

// One session over one console. The server handles one message to its end before it reads the
// next, so handlers share documents_ and encoding_ without locking. Notifications go to sync_,
// which is built over documents_; requests look documents up there and answer through channel_.
class Server {
 public:
  // The console, paths and services are kept by reference and must outlive the server. sync_ takes
  // channel_ and documents_, so both must be declared before it: members are built in the order of
  // their declaration, whatever the order of this list.
  Server(Console& console, const PathSyntax& paths, const ServerServices& services)
      : console_(console),
        paths_(paths),
        services_(services),
        channel_(console),
        sync_(channel_, documents_, paths, services.check) {}

  // The loop ends on "exit" or when the channel has no more messages. Both go through Ended(), so
  // the result depends on shut_down_ alone and not on which of the two came.
  SessionEnd Run() {
    while (const auto message = channel_.Next()) {
      if (message->method == "exit") return Ended();
      // The id alone tells a request from a notification. A "textDocument/didOpen" with an id is
      // thus answered as an unknown method, and a "shutdown" without one is ignored and leaves
      // shut_down_ false.
      if (message->id) {
        Request(*message->id, message->method, message->params);
      } else {
        Notification(message->method, message->params);
      }
    }
    return Ended();
  }

 private:
  using RequestHandler = void (Server::*)(const RequestId&, const ParamsJson&);
  using NotificationHandler = void (DocumentSync::*)(const ParamsJson&);

  struct RequestRow {
    std::string_view method;
    RequestHandler handler;
  };
  // These handlers are members of DocumentSync and not of Server, so they are called on sync_, and
  // the two tables cannot share one row type.
  struct NotificationRow {
    std::string_view method;
    NotificationHandler handler;
  };

  // The requests of an initialized session, and the notifications, each
  // to its handler.
  static const std::array<RequestRow, 13> kRequests;
  static const std::array<NotificationRow, 4> kNotifications;

  // How a session that ends now ended; one without a shutdown is told on
  // standard error, as the protocol's stream cannot be.
  SessionEnd Ended() {
    if (shut_down_) return SessionEnd::kAfterShutdown;
    console_.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError,
                                            "--lsp: the session ended without a shutdown request",
                                            console_.StyleOfDiagnostics()));
    return SessionEnd::kWithoutShutdown;
  }

  // Each path through here answers the id once, either with an error at once or through the one
  // handler it picks. A handler that returns without a reply would leave the client waiting.
  void Request(const RequestId& id, const std::string& method, const ParamsJson& params) {
    if (!initialized_ && method != "initialize") {
      return channel_.ReplyError(id, ErrorCode::kServerNotInitialized,
                                 "the server is not initialized");
    }
    // This comes before the look at the method, so after a shutdown even a second "shutdown" or
    // "initialize" gets this error.
    if (shut_down_) {
      return channel_.ReplyError(id, ErrorCode::kInvalidRequest, "the server is shut down");
    }
    if (method == "initialize") return Initialize(id, params);
    for (const RequestRow& row : kRequests) {
      if (row.method == method) return (this->*row.handler)(id, params);
    }
    channel_.ReplyError(id, ErrorCode::kMethodNotFound, "unknown method " + method);
  }

  void Notification(const std::string& method, const ParamsJson& params) {
    // A notification has no id to answer, so one that comes too early or too late is dropped in
    // silence. A document opened before initialize stays unknown to later requests.
    if (!initialized_ || shut_down_) return;
    for (const NotificationRow& row : kNotifications) {
      if (row.method == method) return (sync_.*row.handler)(params);
    }
  }

  // --- The lifecycle.

  void Initialize(const RequestId& id, const ParamsJson& params) {
    // A second initialize could change the encoding under documents already open, so it is refused
    // and the first choice stands for the session.
    if (initialized_) {
      return channel_.ReplyError(id, ErrorCode::kInvalidRequest, "initialize came twice");
    }
    initialized_ = true;
    // UTF-16 is the protocol's default, and UTF-8 is taken only when the client offers it. The two
    // differ past ASCII: in "éx" the x is at character 1 in UTF-16 and at 2 in UTF-8.
    encoding_ = OffersUtf8Positions(params) ? PositionEncoding::kUtf8 : PositionEncoding::kUtf16;
    // The sync must count characters as the replies do, so it gets the same encoding before any
    // document can be opened.
    sync_.UseEncoding(encoding_);
    channel_.ReplyCapabilities(id, {encoding_, std::string(kCompileCommand), TokenTypeLegend()});
  }

  void Shutdown(const RequestId& id, const ParamsJson& /*params*/) {
    // Only the flag changes; Run goes on reading until "exit" or the end of input, and Ended()
    // then reports by this flag.
    shut_down_ = true;
    channel_.ReplyNull(id);
  }

  // --- Documents.

  OpenDocument* DocumentOf(const ParamsJson& params) {
    // Null when the params name no document as well as when the named one is not open. A result
    // that is not null proves that the params hold a URI, which is why handlers dereference
    // DocumentUriOf(params) after testing only the document.
    const auto uri = DocumentUriOf(params);
    return uri ? documents_.Find(*uri) : nullptr;
  }

  // --- Features.

  void DocumentText(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    // Unlike the lookups below, which answer an unknown document with an empty result, this
    // request fails, since an empty text would pass for an empty document.
    if (document == nullptr) {
      return channel_.ReplyError(id, ErrorCode::kInvalidParams, "no such document");
    }
    channel_.ReplyText(id, EncodeUtf8(document->text.text()));
  }

  void Hover(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplyHover(
        id, document != nullptr ? HoverAt(*document, encoding_, PositionOf(params)) : std::nullopt);
  }

  void Complete(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplyCompletions(id, document != nullptr
                                      ? CompletionItemsAt(*document, encoding_, PositionOf(params))
                                      : std::vector<CompletionItem>{});
  }

  void SemanticTokens(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplyTokens(id, document != nullptr ? SemanticTokensOf(*document, encoding_)
                                                 : std::vector<std::size_t>{});
  }

  void Symbols(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplySymbols(id, document != nullptr ? DocumentSymbolsOf(*document, encoding_)
                                                  : std::vector<DocumentSymbol>{});
  }

  void Definition(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplyLocation(id, document != nullptr ? DefinitionAt(*DocumentUriOf(params), *document,
                                                                  encoding_, PositionOf(params))
                                                   : std::nullopt);
  }

  void References(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplyLocations(
        id, document != nullptr
                ? ReferencesAt(*DocumentUriOf(params), *document, encoding_, PositionOf(params))
                : std::vector<Location>{});
  }

  void Lenses(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    channel_.ReplyLenses(id, document != nullptr
                                 ? StatusLenses(*DocumentUriOf(params), *document, encoding_)
                                 : std::vector<CodeLens>{});
  }

  void CodeActions(const RequestId& id, const ParamsJson& params) {
    const OpenDocument* document = DocumentOf(params);
    if (document == nullptr) return channel_.ReplyActions(id, {});
    const RangeEnds range = RangeEndsOf(params);
    channel_.ReplyActions(id, CodeActionsOf(*DocumentUriOf(params), *document, encoding_,
                                            range.start ? range.start->line : 0,
                                            range.end ? range.end->line : document->lines.size(),
                                            services_.fix_fits));
  }

  void Format(const RequestId& id, const ParamsJson& params) {
    FormatLines(id, DocumentOf(params), std::nullopt);
  }

  void FormatRange(const RequestId& id, const ParamsJson& params) {
    const RangeEnds range = RangeEndsOf(params);
    // The range is checked before the document is looked up, so a request that lacks both gets
    // this error and not null.
    if (!range.start || !range.end) {
      return channel_.ReplyError(id, ErrorCode::kInvalidParams, "a range is needed");
    }
    FormatLines(id, DocumentOf(params), std::pair{range.start->line, range.end->line});
  }

  void FormatLines(const RequestId& id, const OpenDocument* document,
                   std::optional<std::pair<std::size_t, std::size_t>> lines) {
    // Three outcomes are kept apart: null for an unknown document, an error when the formatter
    // gives no result, and otherwise its edits. Without `lines` the whole document is formatted.
    if (document == nullptr) return channel_.ReplyNull(id);
    const auto edits = FormattingEdits(*document, encoding_, services_.format, lines);
    if (!edits) {
      return channel_.ReplyError(id, ErrorCode::kRequestFailed,
                                 "the formatter could not prove its work");
    }
    channel_.ReplyEdits(id, edits);
  }

  void ExecuteCommand(const RequestId& id, const ParamsJson& params) {
    const CommandReply reply =
        RunCompileCommand(ExecuteCommandOf(params), documents_, paths_, services_.compile);
    // The message is shown before the reply is sent, and the same text then serves as the error's
    // message or as the result.
    if (reply.shown) channel_.ShowMessage(reply.type, reply.message);
    if (reply.error) return channel_.ReplyError(id, *reply.error, reply.message);
    channel_.ReplyText(id, reply.message);
  }

  Console& console_;
  const PathSyntax& paths_;
  const ServerServices& services_;
  ProtocolChannel channel_;
  bool initialized_ = false;
  bool shut_down_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  DocumentStore documents_;
  DocumentSync sync_;
};

// Names are matched exactly, and the first match wins. The count in the type must follow the rows:
// a count too high still compiles and leaves rows with an empty name and a null handler.
const std::array<Server::RequestRow, 13> Server::kRequests = {{
    {"shutdown", &Server::Shutdown},
    {"compile/documentText", &Server::DocumentText},
    {"textDocument/hover", &Server::Hover},
    {"textDocument/completion", &Server::Complete},
    {"textDocument/semanticTokens/full", &Server::SemanticTokens},
    {"textDocument/documentSymbol", &Server::Symbols},
    {"textDocument/definition", &Server::Definition},
    {"textDocument/references", &Server::References},
    {"workspace/executeCommand", &Server::ExecuteCommand},
    {"textDocument/codeLens", &Server::Lenses},
    {"textDocument/codeAction", &Server::CodeActions},
    {"textDocument/formatting", &Server::Format},
    {"textDocument/rangeFormatting", &Server::FormatRange},
}};

// Anything else, "$/cancelRequest" and "initialized" among them, asks for
// nothing.
const std::array<Server::NotificationRow, 4> Server::kNotifications = {{
    {"textDocument/didOpen", &DocumentSync::Open},
    {"textDocument/didChange", &DocumentSync::Change},
    {"textDocument/didClose", &DocumentSync::Close},
    {"textDocument/didSave", &DocumentSync::Save},
}};

}  // namespace

// Blocks until the session ends. The server is a temporary that lives as long as this call, so its
// documents go with it.
SessionEnd RunLanguageServer(Console& console, const PathSyntax& paths,
                             const ServerServices& services) {
  return Server(console, paths, services).Run();
}

}  // namespace syllabra::lsp
