#ifndef COMPILE_DRIVER_FORMAT_PROOF_H_
#define COMPILE_DRIVER_FORMAT_PROOF_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/rule_syntax_error.h"

namespace syllabra {

// The canonical form of `original`, named `name` in diagnostics, proved to
// change no run of it, whatever names it is compiled under: every rule
// compiles alike, every whole run (in each layout, with a store that never
// runs out) ends alike, and at no point does a run need more of the text
// store than the original's (the names take the same share in both, so a
// run that fits with the original fits with the formatted text). Where the
// original runs out of store and the formatted text does not, the formatted
// run compiles: a source that does not compile is formatted only so that
// every run of it needs exactly as much of the store.
//
// The form is the readable one; where that needs more of the store, each
// rule is written readably where that is no longer than as written, else
// in the shortest form where that is no longer, else as written, and
// `notes` says so. `on_error` is told of each rule that does not compile.
// A proof that fails is the program's own fault: nothing may be written.
struct FormatOutcome {
  std::string text;
  std::optional<std::string> proof_failure;
  // What a user should know of the form chosen, a line each.
  std::vector<std::string> notes;
};
FormatOutcome FormatWithProof(std::string_view original, std::string_view name,
                              const std::function<void(const RuleSyntaxError&)>& on_error = {});

// Why `formatted` may not take the place of `original`, if it may not: a
// rule that compiles otherwise, a whole run whose object or report differs
// in any layout, or a run that needs more of the text store at some point.
std::optional<std::string> FormatProofFailure(std::string_view original,
                                              std::string_view formatted);

// Why `fixed`, the source `original` with fixes made, may not take its
// place, if it may not: its rules need more of the text store than the
// original's, more than the store has beside the shortest names a run can
// have. Judged by the rules' share of the store, the answer is the same
// whatever names the user compiles with.
std::optional<std::string> FixedRulesPastTheStore(std::string_view original,
                                                  std::string_view fixed);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FORMAT_PROOF_H_
