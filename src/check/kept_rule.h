#ifndef COMPILE_CHECK_KEPT_RULE_H_
#define COMPILE_CHECK_KEPT_RULE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "check/finding.h"
#include "check/rule_outcome.h"

namespace syllabra {

class PatternGroup;

// A rule of the source as the check keeps it: where it stands, its text as
// the loader reads it and what it compiles to on its own.
struct KeptRule {
  std::size_t line = 0;  // 1-based
  std::string text;
  RuleOutcome outcome;
  // The finding of its syntax error, made once where the rule is kept from
  // one change to the next: at `line` as it was then.
  std::optional<Finding> syntax_finding;
  // The rules that compile to its pattern part, when it compiles.
  PatternGroup* group = nullptr;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_KEPT_RULE_H_
