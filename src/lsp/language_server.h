#ifndef COMPILE_LSP_LANGUAGE_SERVER_H_
#define COMPILE_LSP_LANGUAGE_SERVER_H_

#include "lsp/server_services.h"
#include "platform/console.h"
#include "platform/path_syntax.h"

namespace syllabra::lsp {

// How a session ended: after a "shutdown" request, as the protocol has it,
// or without one.
enum class SessionEnd { kAfterShutdown, kWithoutShutdown };

// Speaks the Language Server Protocol on standard input and output until
// the client sends "exit" or goes away, and says how the session ended.
// Raises the error of a failed write to standard output (a client that went
// away). The paths of the documents' file URIs are spelled in `paths`, the
// host's syntax.
SessionEnd RunLanguageServer(Console& console, const PathSyntax& paths,
                             const ServerServices& services);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_LANGUAGE_SERVER_H_
