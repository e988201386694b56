#ifndef COMPILE_COMPILER_RULE_SYNTAX_ERROR_H_
#define COMPILE_COMPILER_RULE_SYNTAX_ERROR_H_

#include <string>

namespace syllabra {

// A rule that breaks the exception syntax. It ends the run with a report of
// its own, not the fatal error report; like FatalError it is derived from
// nothing, so that only the program's catch point takes it.
class RuleSyntaxError {
 public:
  RuleSyntaxError(int exception_number, std::string rule)
      : exception_number_(exception_number), rule_(std::move(rule)) {}

  // One-based position of the rule among the rules compiled in this run.
  int exception_number() const { return exception_number_; }
  // The rule exactly as it was given, before any change.
  const std::string& rule() const { return rule_; }

 private:
  int exception_number_;
  std::string rule_;
};

// The exact bytes of the syntax error report.
std::string SyntaxErrorReport(const RuleSyntaxError& error);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_RULE_SYNTAX_ERROR_H_
