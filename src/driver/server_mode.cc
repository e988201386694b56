#include "driver/server_mode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/check_mode.h"
#include "driver/exit_status.h"
#include "driver/format_mode.h"
#include "driver/run_program.h"
#include "driver/text_input_file.h"
#include "driver/unattended_console.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "lsp/language_server.h"

namespace syllabra {
namespace {

// The host's files, but for the source, whose text is the editor's.
class EditedFiles : public Files {
 public:
  EditedFiles(Files& files, std::string source, std::string_view text)
      : files_(files), source_(std::move(source)), text_(text) {}

  const PathSyntax& path_syntax() const override { return files_.path_syntax(); }
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override {
    if (name != source_) return files_.OpenForReading(name);
    // The file on disk, if there is one, is the one the object may not
    // replace.
    std::optional<FileIdentity> identity;
    try {
      identity = files_.OpenForReading(name)->identity();
    } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): an unsaved document
    }
    return std::make_unique<TextInputFile>(text_, name, identity);
  }
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override {
    return files_.OpenStart(path, rest);
  }
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override { return files_.HoldInterrupts(); }

 private:
  Files& files_;
  std::string source_;
  std::string_view text_;
};

// A compile run inside the server: the source's name and an option as its
// arguments, its console unattended.
class CompilePlatform : public Platform {
 public:
  CompilePlatform(Platform& host, const std::string& source, std::string_view text,
                  lsp::Layout layout)
      : host_(host), files_(host.files(), source, text), arguments_{source} {
    if (layout == lsp::Layout::kChained) arguments_.emplace_back("/C");
    if (layout == lsp::Layout::kAutoload) arguments_.emplace_back("/A");
  }

  std::string CommandTail() override {
    std::string tail;
    for (const std::string& word : arguments_) tail += (tail.empty() ? "" : " ") + word;
    return tail;
  }
  std::vector<std::string> Arguments() override { return arguments_; }
  const PathSyntax& path_syntax() const override { return host_.path_syntax(); }
  Console& console() override { return console_; }
  Files& files() override { return files_; }
  const std::string& report() const { return console_.bytes(); }

 private:
  Platform& host_;
  EditedFiles files_;
  std::vector<std::string> arguments_;
  UnattendedConsole console_;
};

}  // namespace

int RunServerMode(Platform& platform, const ModeFlags& /*flags*/) {
  Console& console = platform.console();
  lsp::ServerServices services;
  services.check = [&platform](const std::string& name, std::string_view text) {
    return CheckText(platform, name, text);
  };
  services.compile = [&platform](const std::string& path, std::string_view text,
                                 lsp::Layout layout) {
    CompilePlatform run(platform, path, text, layout);
    RunProgram(run);
    return run.report();
  };
  services.format = [](std::string_view text) -> std::optional<std::string> {
    FormatOutcome outcome = FormatWithProof(text, "<document>");
    if (outcome.proof_failure) return std::nullopt;
    return std::move(outcome.text);
  };
  try {
    return lsp::RunLanguageServer(console, services);
  } catch (const FatalError& error) {
    // A client that went away, or a stream that failed.
    console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, console.StyleOfDiagnostics()));
    return kServerNoShutdown;
  }
}

}  // namespace syllabra
