/*
 * Compiles one rule in a text store and context made for that call alone, and reads the compiled
 * text back as two parts, cut at its first separator mark.
 */
#include "check/rule_outcome.h"

#include "base/text_store.h"
#include "compiler/rule_grammar.h"
#include "errors/fatal_error.h"

namespace syllabra {

std::string_view RuleOutcome::pattern() const {
  // Without a mark, find gives npos and substr takes the whole text.
  return std::string_view(compiled).substr(0, compiled.find(kSeparatorMark));
}

std::string_view RuleOutcome::pronunciation() const {
  const std::size_t mark = compiled.find(kSeparatorMark);
  return mark == std::string::npos ? std::string_view()
                                   : std::string_view(compiled).substr(mark + 1);
}

RuleOutcome CompileRuleAlone(std::string_view rule, std::string& buffer) {
  RuleOutcome outcome;
  TextStore own_store;
  CompileContext context;
  try {
    const RuleCompiled compiled = CompileExceptionOrFault(rule, buffer, context, own_store);
    if (compiled.fault) {
      outcome.fault = compiled.fault;
    } else {
      outcome.compiled = compiled.compiled;
    }
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): the table's limit says it
  }
  // After a FatalError neither member was set, so did_compile() is false and there is no fault.
  return outcome;
}

}  // namespace syllabra
