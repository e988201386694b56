#ifndef COMPILE_LSP_LANGUAGE_SERVER_H_
#define COMPILE_LSP_LANGUAGE_SERVER_H_

#include "lsp/server_services.h"
#include "platform/console.h"
#include "platform/path_syntax.h"

namespace syllabra::lsp {

// Speaks the Language Server Protocol on standard input and output until
// the client sends "exit" or goes away. Returns the exit status: 0 after a
// "shutdown" request, 1 without one. Raises the error of a failed write to
// standard output (a client that went away). The paths of the documents'
// file URIs are spelled in `paths`, the host's syntax.
int RunLanguageServer(Console& console, const PathSyntax& paths, const ServerServices& services);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_LANGUAGE_SERVER_H_
