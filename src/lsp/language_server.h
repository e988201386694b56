#ifndef COMPILE_LSP_LANGUAGE_SERVER_H_
#define COMPILE_LSP_LANGUAGE_SERVER_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/check_source.h"
#include "platform/console.h"

namespace syllabra::lsp {

// An object layout a client may ask the compile command for.
enum class Layout { kPlain, kChained, kAutoload };

// Compiles `text`, the synthesizer's bytes of the source at `path`, as
// "compile PATH" with the option of `layout` and Enter at the object
// prompt would, writing the object beside it; gives the run's report.
using CompileRunner =
    std::function<std::string(const std::string& path, std::string_view text, Layout layout)>;

// The canonical form of `text`, proved to compile to the same bytes;
// nothing when the proof fails.
using FormatRunner = std::function<std::optional<std::string>(std::string_view text)>;

// What the check finds in `text`, the synthesizer's bytes of the source
// named `name`.
using CheckRunner =
    std::function<std::vector<Finding>(const std::string& name, std::string_view text)>;

// What the server asks of the rest of the program.
struct ServerServices {
  CheckRunner check;
  CompileRunner compile;
  FormatRunner format;
};

// Speaks the Language Server Protocol on standard input and output until
// the client sends "exit" or goes away. Returns the exit status: 0 after a
// "shutdown" request, 1 without one. Raises the error of a failed write to
// standard output (a client that went away).
int RunLanguageServer(Console& console, const ServerServices& services);

// The local path that a "file:" URI names, spelled for Windows when
// `windows`; nothing for any other URI.
std::optional<std::string> PathOfFileUri(std::string_view uri, bool windows);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_LANGUAGE_SERVER_H_
