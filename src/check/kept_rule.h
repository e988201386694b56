#ifndef COMPILE_CHECK_KEPT_RULE_H_
#define COMPILE_CHECK_KEPT_RULE_H_

#include <cstddef>
#include <string>

#include "check/rule_outcome.h"

namespace syllabra {

class PatternGroup;

// A rule of the source as the check keeps it: where it stands, its text as
// the loader reads it and what it compiles to on its own.
struct KeptRule {
  std::size_t line = 0;  // 1-based
  std::string text;
  RuleOutcome outcome;
  // The rules that compile to its pattern part, when it compiles.
  PatternGroup* group = nullptr;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_KEPT_RULE_H_
