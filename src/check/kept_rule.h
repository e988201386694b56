#ifndef COMPILE_CHECK_KEPT_RULE_H_
#define COMPILE_CHECK_KEPT_RULE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "check/finding.h"
#include "check/rule_outcome.h"

namespace syllabra {

// A rule of the source as the check keeps it: where it stands, its text as
// the loader reads it and what it compiles to on its own.
struct KeptRule {
  std::size_t line = 0;  // 1-based
  std::string text;
  RuleOutcome outcome;
  // The finding of its syntax error, made once where the rule is kept from
  // one change to the next, and moved to the rule's line when it is given.
  mutable std::unique_ptr<Finding> syntax_finding;
  // The number of the group of rules that compile to its pattern part,
  // when it compiles, in the index of patterns.
  static constexpr std::uint32_t kNoGroup = ~std::uint32_t{0};
  std::uint32_t group = kNoGroup;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_KEPT_RULE_H_
