// The language server as the real program, on both hosts: standard input
// and output carry the protocol's bytes unchanged (binary on Windows), and
// a client that closes its end ends the server with status 1.

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace syllabra::e2e {
namespace {

// Frames a message as the base protocol wants it: the length header, an empty line, then the body.
// The length counts bytes of the body alone, so the 33 bytes of kExit's body give "Content-Length:
// 33".
std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kInitialize =
    Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
const std::string kOpen =
    Framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
           R"({"uri":"file:///a.exc","version":3,"text":"; \u00e9\r\n(A)B=AE\r\n"}}})");
// Positions count from zero: in "(A)B=AE", character 5 is the A of the phoneme AE, just after the
// "=".
const std::string kHover =
    Framed(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":)"
           R"({"uri":"file:///a.exc"},"position":{"line":1,"character":5}}})");
const std::string kShutdown = Framed(R"({"jsonrpc":"2.0","id":3,"method":"shutdown"})");
const std::string kExit = Framed(R"({"jsonrpc":"2.0","method":"exit"})");

// Compared byte for byte, so key order matters too: the keys stand sorted by name, and a
// capability added to the server must be added here in its place.
const std::string kInitialized =
    Framed(R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"codeActionProvider":)"
           R"({"codeActionKinds":["quickfix","source.fixAll"]},"completionProvider":{},)"
           R"("definitionProvider":true,"documentFormattingProvider":true,)"
           R"("documentRangeFormattingProvider":true,"documentSymbolProvider":true,)"
           R"("executeCommandProvider":{"commands":["compile.compile"]},"hoverProvider":true,)"
           R"("positionEncoding":"utf-16","referencesProvider":true,"semanticTokensProvider":)"
           R"({"full":true,"legend":{"tokenModifiers":[],"tokenTypes":["comment","string",)"
           R"("operator","keyword","function","variable","number"]}},"textDocumentSync":)"
           R"({"change":2,"openClose":true,"save":true}},"serverInfo":{"name":"compile"}}})");
// Opening is a notification and gets no reply; this publication follows instead, repeating the
// version 3 of kOpen, with an empty list for a text without problems.
const std::string kPublished =
    Framed(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":)"
           R"({"diagnostics":[],"uri":"file:///a.exc","version":3}})");
const std::string kHovered =
    Framed(R"({"id":2,"jsonrpc":"2.0","result":{"contents":{"kind":"markdown",)"
           R"("value":"Phoneme AE: code `y`, 121"}}})");
// The reply to kShutdown, from which its name differs only in case.
const std::string kShutDown = Framed(R"({"id":3,"jsonrpc":"2.0","result":null})");

std::vector<Case> Rows() {
  // Five messages go in and four come out, since exit has no answer. In the second row the input
  // ends after initialize, which is still answered in full; the complaint goes to standard error,
  // leaving the protocol stream unmixed.
  return {
      Case("a_session_from_initialize_to_exit")
          .Args({"--lsp"})
          .Stdin(kInitialize + kOpen + kHover + kShutdown + kExit)
          .Stdout(kInitialized + kPublished + kHovered + kShutDown)
          .Status(0),
      Case("a_client_that_goes_away_without_shutdown")
          .Args({"--lsp"})
          .Stdin(kInitialize)
          .Stdout(kInitialized)
          .Stderr("compile: error: --lsp: the session ended without a shutdown request\n")
          .Status(1),
  };
}

class LanguageServerTest : public CaseTest {};
TEST_P(LanguageServerTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, LanguageServerTest, ::testing::ValuesIn(Rows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
