#ifndef COMPILE_COMPILER_RULE_SYNTAX_ERROR_H_
#define COMPILE_COMPILER_RULE_SYNTAX_ERROR_H_

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "compiler/rule_grammar.h"
#include "errors/diagnostic.h"
#include "errors/source_place.h"

namespace syllabra {

// A rule that breaks the exception syntax. It ends the run with a report of
// its own, not the fatal error report; like FatalError it is derived from
// nothing, so that no generic catch swallows it.
class RuleSyntaxError {
 public:
  RuleSyntaxError(int exception_number, std::string rule, SourcePlace place = {},
                  std::size_t column = 0, SyntaxReason reason = SyntaxReason::kNoBracket)
      : exception_number_(exception_number),
        rule_(std::move(rule)),
        place_(std::move(place)),
        column_(column),
        reason_(reason) {}

  // One-based position of the rule among the rules compiled in this run.
  int exception_number() const { return exception_number_; }
  // The rule exactly as it was given, before any change.
  const std::string& rule() const { return rule_; }
  // The file and physical line the rule stands on.
  const SourcePlace& place() const { return place_; }
  // The 1-based byte of the rule as written where the fault is.
  std::size_t column() const { return column_; }
  SyntaxReason reason() const { return reason_; }

 private:
  int exception_number_;
  std::string rule_;
  SourcePlace place_;
  std::size_t column_;
  SyntaxReason reason_;
};

// The exact bytes of the syntax error report.
std::string SyntaxErrorReport(const RuleSyntaxError& error);

// The line of that report that names the rule, without its bell:
// "Exception #3:  (A)B=X".
std::string SyntaxErrorSentence(const RuleSyntaxError& error);

// What is wrong, in a few words, for the diagnostic's error line.
std::string SyntaxErrorMessage(const RuleSyntaxError& error);

// The diagnostic for standard error: the error line with the place, the
// rule with a caret under the column, and the notes that say the fix where
// it is certain.
std::string SyntaxErrorDiagnostic(const RuleSyntaxError& error, DiagnosticStyle style);

// The parts of that diagnostic, for the tools that take them apart.
// The note, empty when there is none.
std::string SyntaxErrorNote(const RuleSyntaxError& error);
// The kind's stable name: "unknown-phoneme", "lone-letter", ...
std::string_view SyntaxErrorCode(SyntaxReason reason);
// The bytes of the rule the error is about, 0-based, the end excluded: the
// two of a pair, the lone letter, the bracket, or from the ")" to the end
// where the "=" is missing.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};
ByteRange SyntaxErrorRange(const RuleSyntaxError& error);
// The edit that fixes the rule where the note is certain of it: two letters
// that each stand alone, written apart.
struct SyntaxFix {
  ByteRange range;
  std::string text;

  friend bool operator==(const SyntaxFix&, const SyntaxFix&) = default;
};
std::optional<SyntaxFix> SyntaxErrorFix(const RuleSyntaxError& error);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_RULE_SYNTAX_ERROR_H_
