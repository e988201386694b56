// The floor under compile --lsp: a language server that does only what any
// server must. It reads each message whole, headers and body, answers
// initialize (no capabilities) and shutdown, ends at exit, and answers
// each didOpen, didChange and didClose with a publishDiagnostics of that
// document and version. Its diagnostics are none, or, given a size, canned
// ones padded to a body of that many bytes, so that a publish as large as
// the real server's costs only sending it. bench/lsp_latency.mjs times
// compile --lsp against it.
//
//   lsp_floor [PUBLISH_BODY_BYTES]
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kCanned =
    R"({"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},)"
    R"("severity":1,"source":"floor","message":"a canned diagnostic"})";

// The JSON value after `key` (a quoted name and a colon) at its first
// place in `body`: a string with its quotes, or up to the next , } or ].
// A cheap scan, not a parse: a key's quotes inside a string are escaped,
// so only a key matches, and the bench's client writes compact JSON in
// which these keys stand once, before the document's text.
std::string_view ValueOf(std::string_view body, std::string_view key) {
  std::size_t at = body.find(key);
  if (at == std::string_view::npos) return {};
  at += key.size();
  std::size_t end = std::string_view::npos;
  if (at < body.size() && body[at] == '"') {
    end = body.find('"', at + 1);
    if (end != std::string_view::npos) ++end;
  } else {
    end = body.find_first_of(",}]", at);
  }
  return body.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

class FloorServer {
 public:
  explicit FloorServer(std::size_t publish_bytes) : publish_bytes_(publish_bytes) {
    // Enough canned diagnostics for any publish; each takes a prefix.
    for (std::size_t used = 0; used < publish_bytes; used += kCanned.size() + 1) {
      if (!canned_.empty()) canned_ += ',';
      canned_ += kCanned;
    }
  }

  // Sends the framed message whose body is `body`; false when the client
  // has gone.
  bool Send(std::string_view body) {
    out_ = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out_ += body;
    return WriteAll(out_);
  }

  bool Publish(std::string_view uri, std::string_view version) {
    body_ = R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":)";
    body_ += uri;
    if (!version.empty()) {  // none after didClose
      body_ += R"(,"version":)";
      body_ += version;
    }
    body_ += R"(,"diagnostics":[)";
    constexpr std::string_view kEnd = "]}}";
    const std::size_t fixed = body_.size() + kEnd.size();
    if (publish_bytes_ > fixed) {
      // Whole diagnostics of kCanned and a comma each, then spaces.
      const std::size_t room = publish_bytes_ - fixed;
      const std::size_t count = (room + 1) / (kCanned.size() + 1);
      const std::size_t diagnostics = count == 0 ? 0 : count * (kCanned.size() + 1) - 1;
      body_.append(canned_, 0, diagnostics);
      body_.append(room - diagnostics, ' ');
    }
    body_ += kEnd;
    return Send(body_);
  }

  // Answers one message; false when the session is over.
  bool Handle(std::string_view body) {
    const std::string_view method = ValueOf(body, R"("method":)");
    if (method == R"("textDocument/didOpen")" || method == R"("textDocument/didChange")") {
      return Publish(ValueOf(body, R"("uri":)"), ValueOf(body, R"("version":)"));
    }
    if (method == R"("textDocument/didClose")") return Publish(ValueOf(body, R"("uri":)"), {});
    if (method == R"("exit")") return false;
    const std::string_view id = ValueOf(body, R"("id":)");
    if (id.empty() || method.empty()) return true;  // a notification, or a response
    std::string reply = R"({"jsonrpc":"2.0","id":)" + std::string(id);
    if (method == R"("initialize")") {
      reply += R"(,"result":{"capabilities":{}}})";
    } else if (method == R"("shutdown")") {
      reply += R"(,"result":null})";
    } else {
      reply += R"(,"error":{"code":-32601,"message":"method not found"}})";
    }
    return Send(reply);
  }

 private:
  std::size_t publish_bytes_;
  std::string canned_;
  std::string body_;
  std::string out_;
};

// The body length of the headers `headers`, or npos without a valid
// Content-Length; the header's name in any case of its letters.
std::size_t ContentLength(std::string_view headers) {
  constexpr std::string_view kName = "content-length:";
  for (std::size_t line = 0; line < headers.size();) {
    std::size_t end = headers.find("\r\n", line);
    if (end == std::string_view::npos) end = headers.size();
    std::string_view field = headers.substr(line, end - line);
    bool named = field.size() >= kName.size();
    for (std::size_t i = 0; named && i < kName.size(); ++i) {
      named = (field[i] | 0x20) == kName[i];
    }
    if (named) {
      field.remove_prefix(kName.size());
      while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
      std::size_t length = 0;
      const auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), length);
      return error == std::errc() ? length : std::string_view::npos;
    }
    line = end + 2;
  }
  return std::string_view::npos;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t publish_bytes = 0;
  if (argc > 2 ||
      (argc == 2 &&
       std::from_chars(argv[1], argv[1] + std::string_view(argv[1]).size(), publish_bytes).ec !=
           std::errc())) {
    std::fputs("usage: lsp_floor [PUBLISH_BODY_BYTES]\n", stderr);
    return 2;
  }
  FloorServer server(publish_bytes);
  std::string input;
  std::size_t start = 0;  // of the next message in `input`
  static char block[1 << 16];
  for (;;) {
    // Every whole message in `input`, in turn.
    for (;;) {
      const std::size_t headers_end = input.find("\r\n\r\n", start);
      if (headers_end == std::string::npos) break;
      const std::size_t length =
          ContentLength(std::string_view(input).substr(start, headers_end - start));
      if (length == std::string_view::npos) return 1;
      const std::size_t body = headers_end + 4;
      if (input.size() - body < length) break;
      if (!server.Handle(std::string_view(input).substr(body, length))) return 0;
      start = body + length;
    }
    input.erase(0, start);
    start = 0;
    const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? 0 : 1;
    input.append(block, static_cast<std::size_t>(got));
  }
}
