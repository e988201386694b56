#ifndef COMPILE_CHECK_RULE_OUTCOME_H_
#define COMPILE_CHECK_RULE_OUTCOME_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/compile_exception.h"

namespace syllabra {

// What compiling one rule on its own gives the check: its compiled text,
// or the fault that stops it, or neither, where the rule alone is more
// than the text store can hold while it compiles. A rule compiles to the
// same text wherever it stands, so this is kept for as long as the rule's
// line is unchanged.
struct RuleOutcome {
  std::string compiled;
  std::optional<SyntaxFault> fault;

  bool did_compile() const { return !compiled.empty(); }
  // The compiled pattern part: up to the one small "e" that marks the
  // separator; "C;" has none and stands whole for its pattern.
  std::string_view pattern() const;
  std::string_view pronunciation() const;
};

// The rule `rule` compiled in a text store of its own, through `buffer`,
// the working text that the caller keeps from one rule to the next.
RuleOutcome CompileRuleAlone(std::string_view rule, std::string& buffer);

}  // namespace syllabra

#endif  // COMPILE_CHECK_RULE_OUTCOME_H_
