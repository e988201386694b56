#ifndef COMPILE_CHECK_CHECK_SOURCE_H_
#define COMPILE_CHECK_CHECK_SOURCE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_store.h"
#include "check/first_rules.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_syntax_error.h"
#include "errors/diagnostic.h"
#include "platform/files.h"
#include "source/exception_table.h"
#include "source/load_source.h"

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
  // For a syntax error, the error itself, which its diagnostic is made of.
  std::optional<RuleSyntaxError> syntax;
  std::optional<int> limit;  // for a limit: its error number
};

// The check engine: a source loaded as a compile run loads it, every rule
// compiled on its own, every problem found rather than the first. It stops
// at nothing but a failure to read the source, which it raises.
class SourceChecker final : private LoadSink {
 public:
  // `store` is charged as the run that the check stands for charges it
  // (the caller places the arguments and names there first); `file` names
  // the source in the findings.
  SourceChecker(TextStore& store, std::string file, const WarningSwitches& switches);

  // Loads and checks the source `input`; the findings so far stand when it
  // raises.
  void Check(InputFile& input);

  // A warning of the caller's own, of the whole file.
  void Warn(WarningKind kind, std::string message);

  // What was found, in line order; the order of finding stands among the
  // findings of one line.
  std::vector<Finding> TakeFindings();

  int errors() const { return errors_; }
  std::size_t rule_count() const { return rules_.size(); }
  // The bytes of the store in use once the rules were compiled, as in the
  // compile run the check stands for.
  std::size_t store_used() const { return store_used_; }
  // The "Total RAM used" of the compile run the check stands for, of the
  // rules that compiled: the run's own figure when none failed.
  int ram_used() const { return ram_used_; }
  int warnings() const { return warnings_; }

 private:
  // A rule as written: its line, and where its text stands in `source_`.
  struct SourceRule {
    std::size_t line;
    std::size_t start;
    std::size_t size;
  };
  std::string_view TextOf(const SourceRule& rule) const {
    return std::string_view(source_).substr(rule.start, rule.size);
  }
  // The load goes on past a limit, which is reported at its line.
  void LimitReached(int error, std::size_t number) override;
  void LineRead(std::size_t number, const std::string& line, bool is_rule) override;
  // Gives the warning of a byte order mark its fix, once every rule is
  // known.
  void FixByteOrderMark();

  void CompileRules(ExceptionTable& table);
  // The compiled text given stands until the next compile.
  bool CompileInTable(ExceptionTable& table, CompileContext& context, std::string_view& compiled);
  void CompileAlone(std::string_view rule, CompileContext& context, std::string_view& compiled);
  void Compare(std::size_t index, std::string_view compiled);
  void SyntaxError(RuleSyntaxError error);
  void Limit(int error, std::size_t at_line, std::string_view line);
  void Warning(WarningKind kind, Finding finding);

  TextStore& store_;
  std::string file_;
  const WarningSwitches& switches_;
  std::vector<Finding> findings_;
  std::vector<SourceRule> rules_;
  std::string source_;  // the rules' texts, one after another
  std::string buffer_;  // the compile's, as a run's
  // Every compiled rule, one after another, reserved whole before the first
  // so that the views of `patterns_` never move: a compiled rule is at most
  // one byte longer than the rule.
  std::string compiled_;
  // The compiled pattern part: the rule it first stands in and its
  // compiled pronunciation there.
  FirstRules patterns_;
  int errors_ = 0;
  int warnings_ = 0;
  std::size_t store_used_ = 0;
  int ram_used_ = 0;
  bool load_limit_ = false;
  std::optional<int> limit_on_line_;  // reached, to report once its line is read
  bool failed_on_store_ = false;
  bool syntax_reported_ = false;
  // The warning of a byte order mark in `findings_`, while it waits for its
  // fix.
  std::optional<std::size_t> byte_order_mark_;
  std::string first_line_;  // line 1 as written, when it begins with the mark
};

// A source checked: what was found, and how much of the synthesizer's
// limits it takes: its rules, the bytes of the text store a compile run
// holds once the rules are compiled (its slot lists and file names among
// them), and the run's "Total RAM used", which it gives only when no error
// stops it.
struct CheckedSource {
  std::vector<Finding> findings;
  std::size_t rules = 0;
  std::size_t store_used = 0;
  int ram_used = 0;
  // False for a file that is checked but never compiled, such as a file of
  // expectations.
  bool is_source = true;
};

// A malformed rule as a finding: its kind, place, range, note and fix.
Finding SyntaxErrorFinding(RuleSyntaxError error);

// A certain fix as it was made in a source.
struct MadeFix {
  std::size_t line;
  std::size_t column;  // 1-based byte of the line where the edit begins
  std::string was;
  std::string now;
  std::string title;  // what a fix that changes more than its line changes
};

// `bytes` of a source with the certain fixes of `findings` (in line order)
// made: each an edit of its line, the lines cut as the loader cuts them.
// Adds each fix to `made`, if given.
std::string WithFixes(std::string_view bytes, const std::vector<Finding>& findings,
                      std::vector<MadeFix>* made = nullptr);

// The GNU diagnostic text of `finding` in the file `file`.
std::string FindingDiagnostic(const Finding& finding, std::string_view file, DiagnosticStyle style);
// The same, added to `out`.
void AppendFindingDiagnostic(std::string& out, const Finding& finding, std::string_view file,
                             DiagnosticStyle style);

}  // namespace syllabra

#endif  // COMPILE_CHECK_CHECK_SOURCE_H_
