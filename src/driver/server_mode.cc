#include "driver/server_mode.h"

#include <optional>
#include <string>
#include <string_view>

#include "compare/expectations.h"
#include "driver/check_mode.h"
#include "driver/document_compile.h"
#include "driver/exit_status.h"
#include "driver/format_proof.h"
#include "driver/test_mode.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "lsp/language_server.h"

namespace syllabra {

int RunServerMode(Platform& platform, const ModeFlags& /*flags*/) {
  Console& console = platform.console();
  lsp::ServerServices services;
  services.check.whole = [&platform](const std::string& name, std::string_view text) {
    if (IsExpectationFileName(name)) return CheckExpectationText(platform, name, text);
    return CheckText(platform, name, text);
  };
  services.check.kept = [&platform](const std::string& name) -> std::unique_ptr<KeptCheck> {
    if (IsExpectationFileName(name)) return nullptr;
    return StartKeptCheck(platform, name);
  };
  services.compile = [&platform](const lsp::CompileRequest& request) {
    return CompileDocument(platform.files(), request);
  };
  services.format = [](std::string_view text) -> std::optional<std::string> {
    FormatOutcome outcome = FormatWithProof(text, "<document>");
    if (outcome.proof_failure) return std::nullopt;
    return std::move(outcome.text);
  };
  services.fix_fits = [](std::string_view original, std::string_view fixed) {
    return !FixedRulesPastTheStore(original, fixed);
  };
  try {
    const lsp::SessionEnd end = lsp::RunLanguageServer(console, platform.path_syntax(), services);
    return end == lsp::SessionEnd::kAfterShutdown ? kServerShutDown : kServerNoShutdown;
  } catch (const FatalError& error) {
    // A client that went away, or a stream that failed.
    console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, console.StyleOfDiagnostics()));
    return kServerNoShutdown;
  }
}

}  // namespace syllabra
