#ifndef COMPILE_LSP_SERVER_SERVICES_H_
#define COMPILE_LSP_SERVER_SERVICES_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_source.h"
#include "check/kept_check.h"
#include "object/file_kinds.h"

namespace syllabra::lsp {

// What the compile command asks for: the editor's text of the document at
// `source_name`, as the synthesizer's bytes, loaded, compiled in `layout`
// and written as the object `object_name`, a name the server settled.
struct CompileRequest {
  std::string source_name;
  std::string object_name;
  ObjectLayout layout;
  std::string_view text;
};

// What the compile gave: whether the object was written, and, in UTF-8,
// the message that says so, with its size, or why not, with the run's own
// report of its error.
struct CompileOutcome {
  bool written = false;
  std::string message;
};

using CompileRunner = std::function<CompileOutcome(const CompileRequest& request)>;

// The canonical form of `text`, proved to compile to the same bytes;
// nothing when the proof fails.
using FormatRunner = std::function<std::optional<std::string>(std::string_view text)>;

// What the check finds in `text`, the synthesizer's bytes of the source
// named `name`.
using CheckRunner = std::function<CheckedSource(const std::string& name, std::string_view text)>;

// A check of the source `name` to keep from one change to the next, which
// gives what CheckRunner gives of the same text; nothing for a file that
// is checked whole each time.
using KeptCheckStarter = std::function<std::unique_ptr<KeptCheck>(const std::string& name)>;

// How a document is checked: kept where that can be, else whole.
struct DocumentChecks {
  CheckRunner whole;
  KeptCheckStarter kept;
};

// Whether `fixed`, the synthesizer's bytes `original` with fixes made, may
// take its place: its rules still fit the text store as the check of
// --fix judges it.
using FixJudge = std::function<bool(std::string_view original, std::string_view fixed)>;

// What the server asks of the rest of the program.
struct ServerServices {
  DocumentChecks check;
  CompileRunner compile;
  FormatRunner format;
  FixJudge fix_fits;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_SERVER_SERVICES_H_
