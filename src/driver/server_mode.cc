#include "driver/server_mode.h"

#include <string_view>
#include <vector>

#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "lsp/language_server.h"

namespace syllabra {

bool IsServerMode(Platform& platform) {
  const std::vector<std::string> arguments = platform.Arguments();
  return !arguments.empty() && arguments.front() == "--lsp";
}

int RunServerMode(Platform& platform) {
  Console& console = platform.console();
  try {
    return lsp::RunLanguageServer(console);
  } catch (const FatalError& error) {
    // A client that went away, or a stream that failed.
    console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, console.StyleOfDiagnostics()));
    return 1;
  }
}

}  // namespace syllabra
