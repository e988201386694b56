/*
 * Carries JSON-RPC messages between the console and the server. Next() reads until it has a
 * message with a method and a usable id or none, and answers the broken ones itself, so its caller
 * never sees them. The replies build a JSON value that Send() turns into text and SendBody()
 * frames, writes and flushes; Publish() hands SendBody() its text in ready parts instead. The JSON
 * of the current message is kept in one Message that the next call of Next() overwrites, so params
 * must be used before then.
 */
#include "lsp/protocol_channel.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "lsp/message_reader.h"
#include "lsp/protocol_json.h"

namespace syllabra::lsp {
namespace {

// A message body larger than this is refused unread: a source of the
// whole text store is kTextStoreBytes, so no real document comes near it.
constexpr std::size_t kMostBodyBytes = std::size_t{64} << 20;

// The library counts unsigned numbers as integers too. Null, fractions such as 1.5, objects and
// arrays are refused.
bool IsValidId(const Json& id) { return id.is_number_integer() || id.is_string(); }

RequestId IdOf(const Json& id) {
  // Unsigned must be tested first, since is_number_integer() holds for it as well:
  // 18446744073709551615 read as a signed number would come back as -1. The last line relies on
  // IsValidId(), as reading a string from another kind throws.
  if (id.is_number_unsigned()) return id.get<std::uint64_t>();
  if (id.is_number_integer()) return id.get<std::int64_t>();
  return id.get<std::string>();
}

}  // namespace

// The reader's source refers to the console, which must outlive it. `params` is built once over
// params_json, so it is declared after it, and each new message is put into that same params_json.
struct ProtocolChannel::Message {
  explicit Message(Console& console)
      : reader([&console](std::span<char> buffer) { return console.ReadInput(buffer); },
               kMostBodyBytes) {}

  MessageReader reader;
  Json json;
  Json params_json;
  ParamsJson params{params_json};
};

ProtocolChannel::ProtocolChannel(Console& console)
    : console_(console), message_(std::make_unique<Message>(console)) {}

// Defined here, where Message is a complete type, as deleting it through the unique_ptr requires.
ProtocolChannel::~ProtocolChannel() = default;

std::optional<Incoming> ProtocolChannel::Next() {
  for (;;) {
    // In this switch `continue` goes on to the next message, while `break` leaves only the switch,
    // with a message in hand. The errors carry no id, because none could be read.
    switch (message_->reader.Next(message_->json)) {
      case MessageReader::Status::kEnd:
        return std::nullopt;
      case MessageReader::Status::kMalformed:
        ReplyError(std::nullopt, ErrorCode::kParseError, "malformed message header");
        continue;
      case MessageReader::Status::kNotJson:
        ReplyError(std::nullopt, ErrorCode::kParseError, "the message is not one JSON value");
        continue;
      case MessageReader::Status::kTooLarge:
        // The limit is told in MiB: 64 << 20 bytes shifted back by 20 gives 64.
        ReplyError(std::nullopt, ErrorCode::kInvalidRequest,
                   "message too large: the most a message holds is " +
                       std::to_string(kMostBodyBytes >> 20) + " MiB");
        continue;
      case MessageReader::Status::kMessage:
        break;
    }
    if (AnsweredAsInvalid()) continue;
    Json& json = message_->json;
    const Json* id = Field(json, "id");
    const auto params = json.find("params");
    // Moved and not copied, since params may hold a whole document's text. The id and method are
    // other members of the object and stay readable below. Absent params become an empty object.
    message_->params_json = params != json.end() ? std::move(*params) : Json::object();
    return Incoming{*StringField(json, "method"),
                    id != nullptr ? std::optional(IdOf(*id)) : std::nullopt, message_->params};
  }
}

// True means that the message is dealt with, answered or passed over. False promises Next() a
// string method and an id that is absent or valid, which is why it dereferences the method
// unchecked.
bool ProtocolChannel::AnsweredAsInvalid() {
  const Json& json = message_->json;
  const Json* id = Field(json, "id");
  if (!StringField(json, "method")) {
    // A response to nothing the server asked is passed over; anything
    // else without a method is no message.
    const bool response =
        id != nullptr && (Field(json, "result") != nullptr || Field(json, "error") != nullptr);
    // An id of no valid kind is answered as none.
    const bool valid_id = id != nullptr && IsValidId(*id);
    if (!response) {
      ReplyError(valid_id ? std::optional(IdOf(*id)) : std::nullopt, ErrorCode::kInvalidRequest,
                 "no method");
    }
    return true;
  }
  // The bad id cannot be held in a RequestId, so the error goes out without one.
  if (id != nullptr && !IsValidId(*id)) {
    ReplyError(std::nullopt, ErrorCode::kInvalidRequest, "an id must be a number or a string");
    return true;
  }
  return false;
}

namespace {

// A message of the bytes `head`, `middle` and `tail`, framed: written in
// parts, so that a large middle is never copied into one message.
void SendBody(Console& console, std::string_view head, std::string_view middle = {},
              std::string_view tail = {}) {
  // Built in steps: g++ 12 at -O3 warns falsely of a chain of "+".
  std::string header = "Content-Length: ";
  // The length counts the body's bytes and not the header's: parts of 10, 20 and 5 bytes give 35.
  // A wrong count would make the client lose its place in the stream.
  header += std::to_string(head.size() + middle.size() + tail.size());
  header += "\r\n\r\n";
  header += head;
  console.Write(header);
  console.Write(middle);
  console.Write(tail);
  // The client may be waiting for this very message, so it must not linger in a buffer.
  console.Flush();
}

// An indent of -1 gives compact text without line breaks.
void Send(Console& console, const Json& message) {
  // Every string is built from code points, so nothing is replaced here;
  // the handler only keeps a stray byte from ending the server.
  SendBody(console, message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void SendResult(Console& console, const RequestId& id, Json result) {
  Send(console, {{"jsonrpc", "2.0"}, {"id", ToJson(id)}, {"result", std::move(result)}});
}

void SendNotification(Console& console, const std::string& method, Json params) {
  // No id is sent, which is what tells the client that no answer is expected.
  Send(console, {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

}  // namespace

void ProtocolChannel::ReplyNull(const RequestId& id) { SendResult(console_, id, nullptr); }

void ProtocolChannel::ReplyText(const RequestId& id, const std::string& text) {
  SendResult(console_, id, text);
}

void ProtocolChannel::ReplyCapabilities(const RequestId& id,
                                        const ServerCapabilities& capabilities) {
  SendResult(console_, id,
             {{"capabilities", ToJson(capabilities)}, {"serverInfo", {{"name", "compile"}}}});
}

void ProtocolChannel::ReplyHover(const RequestId& id, const std::optional<std::string>& markdown) {
  if (!markdown) return ReplyNull(id);
  SendResult(console_, id, {{"contents", {{"kind", "markdown"}, {"value", *markdown}}}});
}

void ProtocolChannel::ReplyCompletions(const RequestId& id,
                                       const std::vector<CompletionItem>& items) {
  // False tells the client that the list is whole, so it can narrow it itself as more is typed.
  SendResult(console_, id, {{"isIncomplete", false}, {"items", ArrayOf(items)}});
}

void ProtocolChannel::ReplyTokens(const RequestId& id, const std::vector<std::size_t>& data) {
  // The double braces matter: a list of pairs that begin with a string becomes an object, while
  // {"data", data} alone would become an array of two.
  SendResult(console_, id, {{"data", data}});
}

void ProtocolChannel::ReplySymbols(const RequestId& id,
                                   const std::vector<DocumentSymbol>& symbols) {
  SendResult(console_, id, ArrayOf(symbols));
}

void ProtocolChannel::ReplyLocation(const RequestId& id, const std::optional<Location>& location) {
  if (!location) return ReplyNull(id);
  SendResult(console_, id, ToJson(*location));
}

void ProtocolChannel::ReplyLocations(const RequestId& id, const std::vector<Location>& locations) {
  SendResult(console_, id, ArrayOf(locations));
}

void ProtocolChannel::ReplyEdits(const RequestId& id,
                                 const std::optional<std::vector<TextEdit>>& edits) {
  // No edits at all gives null, while an empty list still goes out as a list.
  if (!edits) return ReplyNull(id);
  SendResult(console_, id, ArrayOf(*edits));
}

void ProtocolChannel::ReplyActions(const RequestId& id, const std::vector<CodeAction>& actions) {
  SendResult(console_, id, ArrayOf(actions));
}

void ProtocolChannel::ReplyLenses(const RequestId& id, const std::vector<CodeLens>& lenses) {
  SendResult(console_, id, ArrayOf(lenses));
}

void ProtocolChannel::ReplyError(const std::optional<RequestId>& id, ErrorCode code,
                                 const std::string& message) {
  // A missing id is written as null and not left out, as JSON-RPC asks when the request's id could
  // not be told.
  Send(console_, {{"jsonrpc", "2.0"},
                  {"id", id ? ToJson(*id) : Json(nullptr)},
                  {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void ProtocolChannel::Publish(const PublishedDiagnostics& published) {
  // SendBody() takes only views, so the parts are held in a local until they are written. Together
  // they must form one JSON message, as nothing checks the text here.
  const PublishParts parts = PublishPartsOf(published);
  SendBody(console_, parts.head, parts.diagnostics, parts.tail);
}

void ProtocolChannel::ShowMessage(MessageType type, const std::string& message) {
  SendNotification(console_, "window/showMessage",
                   {{"type", static_cast<int>(type)}, {"message", message}});
}

}  // namespace syllabra::lsp
