#ifndef COMPILE_DRIVER_DIAGNOSTICS_DOCUMENT_H_
#define COMPILE_DRIVER_DIAGNOSTICS_DOCUMENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "compare/rule_changes.h"
#include "compare/table_version.h"
#include "driver/mode_flags.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "platform/path_syntax.h"

namespace syllabra {

// The code of the finding of a source that could not be read.
inline constexpr std::string_view kUnreadableCode = "unreadable";

// A finding and the file it was found in.
struct FileFinding {
  std::string file;
  Finding finding;
};

// The changes from `old_version` to `new_version` as one JSON document:
//   {"old": VERSION, "new": VERSION, "changes": [CHANGE...]}
// where a VERSION is {"file", "kind": "source"|"object"|"empty"} and, for
// an object file, "layout" and "foreign_record"; a CHANGE has "kind"
// (layout, foreign-record, removed, added, changed, moved) and "text", its
// line of text; a layout or record change "old" and "new" values, a rule
// change the RULE "old", "new" or both, "moved" for a changed rule and
// "same_pattern" for an added or removed one; a RULE is {"file", "rule"
// (its number), "line" in a source or "offset" in an object file, "text",
// "pattern", "pronunciation"}, the texts as the lister writes them.
std::string ChangesDocument(const Version& old_version, const Version& new_version,
                            const std::vector<RuleChange>& changes);

// The document of `findings` in `format`, json or sarif.
std::string FindingsDocument(DiagnosticsFormat format, const std::vector<FileFinding>& findings,
                             const PathSyntax& syntax);

// The GNU diagnostic text of `finding`: at its place in its file; a
// finding of no line at the file's name, or, for a file that could not be
// read, whose message names it, at the program's.
std::string FileFindingDiagnostic(const FileFinding& finding, DiagnosticStyle style);

// A file that could not be read, as a finding of the whole file.
Finding UnreadableFinding(const FatalError& error, InputFileKind input = InputFileKind::kSource);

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
