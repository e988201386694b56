#ifndef COMPILE_DRIVER_DIAGNOSTICS_DOCUMENT_H_
#define COMPILE_DRIVER_DIAGNOSTICS_DOCUMENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "output/check_source.h"
#include "platform/path_syntax.h"

namespace syllabra {

// The code of the finding of a source that could not be read.
inline constexpr std::string_view kUnreadableCode = "unreadable";

// A finding and the file it was found in.
struct FileFinding {
  std::string file;
  Finding finding;
};

// Every finding of a check as one JSON document in the shape gcc writes
// with -fdiagnostics-format=json: kind, message, option, locations with
// caret, start and finish, fixits with start, next and string, children.
// A file name is its bytes where they are UTF-8, with \x escapes for the
// others; a rule's bytes are characters of ISO 8859-1.
std::string JsonDiagnostics(const std::vector<FileFinding>& findings);

// The same as one SARIF 2.1.0 log: the tool with its rules, and a result
// for each finding with its region, related locations and fixes. The files
// are named in the host's `syntax`.
std::string SarifLog(const std::vector<FileFinding>& findings, const PathSyntax& syntax);

// What findings of the kind `code` are about, in one line; empty for a
// code that none carries.
std::string_view FindingKindDescription(std::string_view code);

// The URI reference of the file `file` in a SARIF log: "file:" with the
// path for a rooted name, the relative reference otherwise.
std::string SarifUri(std::string_view file, const PathSyntax& syntax);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_DIAGNOSTICS_DOCUMENT_H_
