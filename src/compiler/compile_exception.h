#ifndef COMPILE_COMPILER_COMPILE_EXCEPTION_H_
#define COMPILE_COMPILER_COMPILE_EXCEPTION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_store.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "errors/source_place.h"

namespace syllabra {

// What a compile of one rule reads and changes besides the rule itself.
struct CompileContext {
  // Zero-based number of the rule in the run, shown plus one in the report.
  int current_exception_index = 0;
  // Set once a character above 127 stands in a rule's pattern part up to its
  // first "=" after the ")"; never cleared.
  bool foreign_characters = false;
  // The file and line of the rule being compiled, for the diagnostic; the
  // line is 0 while the run stands nowhere in a source.
  SourcePlace place;
};

// Compiles one exception rule in place: upper-cases it, checks the bracket
// syntax, marks the separator with "e", replaces the phoneme names of the
// pronunciation by their codes and ends it with ";". The empty text stays
// empty and "C" becomes "C;". Raises RuleSyntaxError for a malformed rule and
// error 14 when `store` cannot hold the copy of the rule that the report
// needs. The caller accounts for the rule text itself.
void CompileException(std::string& rule, CompileContext& context, TextStore& store);

// The same, leaving `rule` as it is: compiles it into `buffer`, which only
// ever grows, and gives the compiled text, which stands there until the
// next use of `buffer`. A run compiles every rule through one such buffer.
std::string_view CompileExceptionInto(std::string_view rule, std::string& buffer,
                                      CompileContext& context, TextStore& store);

// Where and why a rule is malformed: the 1-based byte of the rule as
// written.
struct SyntaxFault {
  std::size_t column;
  SyntaxReason reason;
};

// What a compile that goes on past a malformed rule gives: the compiled
// text as CompileExceptionInto gives it, or the fault.
struct RuleCompiled {
  std::string_view compiled;
  std::optional<SyntaxFault> fault;
};

// The same, telling a malformed rule by its fault rather than raising it,
// for a caller that records it and goes on. Raises error 14 as the others.
RuleCompiled CompileExceptionOrFault(std::string_view rule, std::string& buffer,
                                     CompileContext& context, TextStore& store);

// The syntax error of `fault` in `rule`, compiled in `context`.
RuleSyntaxError SyntaxErrorOf(std::string_view rule, const SyntaxFault& fault,
                              const CompileContext& context);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_COMPILE_EXCEPTION_H_
