#ifndef COMPILE_LSP_FILE_URI_H_
#define COMPILE_LSP_FILE_URI_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/path_syntax.h"

namespace syllabra::lsp {

// The local path that a "file:" URI names, spelled in `syntax`: on a host
// of drive letters "/C:/dir/x.exc" is "C:\dir\x.exc". Nothing for any
// other URI, a file of another host among them.
std::optional<std::string> PathOfFileUri(std::string_view uri, const PathSyntax& syntax);

// The path of the object file of the source at `path`: `extension` in
// place of the extension of the last component, or added where it has
// none. A dot that begins the component begins no extension, so
// ".hidden.exc" gives ".hidden" and the extension, and ".profile" keeps
// its name whole. Nothing when `path` names no file (it ends in a
// separator).
std::optional<std::string> ObjectPathOf(std::string_view path, std::string_view extension,
                                        const PathSyntax& syntax);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_FILE_URI_H_
