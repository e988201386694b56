#ifndef COMPILE_DRIVER_DOCUMENT_COMPILE_H_
#define COMPILE_DRIVER_DOCUMENT_COMPILE_H_

#include "lsp/language_server.h"
#include "platform/files.h"

namespace syllabra {

// The language server's compile command: the loader, the compile step and
// the object writer of a file-mode run, on the editor's text instead of a
// file. The text store is charged as in the run "compile SOURCE" (with /C
// or /A for their layouts) with the object's name typed at its prompt. The
// object is put in place through the replacement policy, never over the
// document's file on disk. Nothing is printed; every failure of the run
// ends in the outcome, worded as its report words it.
lsp::CompileOutcome CompileDocument(Files& files, const lsp::CompileRequest& request);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_DOCUMENT_COMPILE_H_
