#ifndef COMPILE_CHECK_FINDING_H_
#define COMPILE_CHECK_FINDING_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "errors/diagnostic.h"

namespace syllabra {

// The kinds of warning, each named as gcc names its own.
enum class WarningKind { kDuplicateRule, kConflictingRule, kByteOrderMark, kAmbiguousCase };
inline constexpr std::array<std::string_view, 4> kWarningNames = {
    "duplicate-rule", "conflicting-rule", "byte-order-mark", "ambiguous-case"};
inline std::string_view NameOf(WarningKind kind) {
  return kWarningNames.at(static_cast<std::size_t>(kind));
}

// Which kinds of warning are given.
struct WarningSwitches {
  std::array<bool, kWarningNames.size()> on = {true, true, true, true};
  bool Given(WarningKind kind) const { return on.at(static_cast<std::size_t>(kind)); }
};

// A note of a finding: another place that explains it.
struct FindingNote {
  std::size_t line = 0;    // 1-based; 0 for the finding's own place
  std::size_t column = 0;  // 1-based byte; 0 for none
  std::string message;
  std::string source_line;  // the line as written, for an excerpt; empty for none
  // The file the note is in, when it is not the finding's: a line 0 there
  // is the whole file.
  std::string file;

  friend bool operator==(const FindingNote&, const FindingNote&) = default;
};

// One problem of a source, as the check finds it.
struct Finding {
  Severity severity = Severity::kError;
  std::string code;         // the kind's stable name: "unknown-phoneme", "duplicate-rule", ...
  std::size_t line = 0;     // 1-based; 0 for the whole file
  std::size_t column = 0;   // 1-based byte of the line; 0 for the whole line
  ByteRange range;          // the bytes of the line it is about, 0-based
  std::string message;      // for a warning without its kind's name
  std::string source_line;  // the line as written, for the excerpt; empty for none
  std::vector<FindingNote> notes;
  std::optional<SyntaxFix> fix;  // an edit of the line, where it is certain
  // The fix as a title where it is more than writing its text, with what
  // else it changes: "Remove the UTF-8 byte order mark; the object ...".
  std::string fix_title;
  bool exact_duplicate = false;  // a rule that changes nothing
  std::optional<int> limit;      // for a limit: its error number

  friend bool operator==(const Finding&, const Finding&) = default;
};

// No finding of the check before, where a check is told which one each
// of its findings is.
inline constexpr std::size_t kNoEarlierFinding = ~std::size_t{0};

// A malformed rule as a finding: its kind, place, range, note and fix.
Finding SyntaxErrorFinding(const RuleSyntaxError& error);

}  // namespace syllabra

#endif  // COMPILE_CHECK_FINDING_H_
