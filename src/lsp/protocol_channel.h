#ifndef COMPILE_LSP_PROTOCOL_CHANNEL_H_
#define COMPILE_LSP_PROTOCOL_CHANNEL_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lsp/protocol_params.h"
#include "lsp/protocol_types.h"
#include "platform/console.h"

namespace syllabra::lsp {

// The JSON text of `diagnostic` as it is published.
std::string DiagnosticJson(const Diagnostic& diagnostic);

// A request, which has an id and is answered, or a notification.
struct Incoming {
  std::string method;
  std::optional<RequestId> id;  // nothing for a notification
  const ParamsJson& params;     // valid until the next message is read
};

// The server's end of the stream: messages read from standard input, and
// the answers and notifications written to standard output, as JSON. A
// message that is no request and no notification is answered here.
class ProtocolChannel {
 public:
  explicit ProtocolChannel(Console& console);
  ~ProtocolChannel();
  ProtocolChannel(const ProtocolChannel&) = delete;
  ProtocolChannel& operator=(const ProtocolChannel&) = delete;

  // The next request or notification; nothing once the stream ended.
  std::optional<Incoming> Next();

  void ReplyNull(const RequestId& id);
  void ReplyText(const RequestId& id, const std::string& text);
  void ReplyCapabilities(const RequestId& id, const ServerCapabilities& capabilities);
  // A hover of `markdown`, or none.
  void ReplyHover(const RequestId& id, const std::optional<std::string>& markdown);
  void ReplyCompletions(const RequestId& id, const std::vector<CompletionItem>& items);
  void ReplyTokens(const RequestId& id, const std::vector<std::size_t>& data);
  void ReplySymbols(const RequestId& id, const std::vector<DocumentSymbol>& symbols);
  void ReplyLocation(const RequestId& id, const std::optional<Location>& location);
  void ReplyLocations(const RequestId& id, const std::vector<Location>& locations);
  // Nothing when there is no document to edit.
  void ReplyEdits(const RequestId& id, const std::optional<std::vector<TextEdit>>& edits);
  void ReplyActions(const RequestId& id, const std::vector<CodeAction>& actions);
  void ReplyLenses(const RequestId& id, const std::vector<CodeLens>& lenses);
  // `message` is UTF-8, as every message of the server's is.
  void ReplyError(const std::optional<RequestId>& id, ErrorCode code, const std::string& message);

  void Publish(const PublishedDiagnostics& published);
  void ShowMessage(MessageType type, const std::string& message);

 private:
  // The reader of the stream and the message last read, as JSON.
  struct Message;

  // Answers a message without a method, unless it is a response; false
  // for a message that is a request or a notification.
  bool AnsweredAsInvalid();

  Console& console_;
  std::unique_ptr<Message> message_;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_PROTOCOL_CHANNEL_H_
