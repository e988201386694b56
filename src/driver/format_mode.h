#ifndef COMPILE_DRIVER_FORMAT_MODE_H_
#define COMPILE_DRIVER_FORMAT_MODE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/rule_syntax_error.h"
#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// compile --format [--check] [--diff] [-U N] [--stdin-filename NAME] FILE...
// Rewrites each source in its canonical form, after proving that the new
// text compiles to the same bytes; "-" reads standard input and writes the
// result to standard output. Returns the exit status.
int RunFormatMode(Platform& platform, const ModeFlags& flags);

// The canonical form of `original`, named `name` in diagnostics, proved:
// the readable form, or the shortest where the text store would no longer
// hold the readable one. `on_error` is told of each rule that does not
// compile. A proof that fails is the program's own fault.
struct FormatOutcome {
  std::string text;
  std::optional<std::string> proof_failure;
};
FormatOutcome FormatWithProof(std::string_view original, std::string_view name,
                              const std::function<void(const RuleSyntaxError&)>& on_error = {});

// Why `formatted` may not take the place of `original`, if it may not: a
// rule that compiles otherwise, a whole run whose object or report differs
// in any layout (the text store among the causes), or a second formatting
// that would change it again.
std::optional<std::string> FormatProofFailure(std::string_view original,
                                              std::string_view formatted);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FORMAT_MODE_H_
