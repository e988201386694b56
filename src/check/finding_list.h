#ifndef COMPILE_CHECK_FINDING_LIST_H_
#define COMPILE_CHECK_FINDING_LIST_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/finding.h"
#include "check/kept_rule.h"
#include "compiler/rule_syntax_error.h"

namespace syllabra {

// What one check finds, as it finds it, each kind of warning given only
// where it is turned on, with the counts of errors and warnings.
class FindingList {
 public:
  FindingList(std::string_view file, const WarningSwitches& switches)
      : file_(file), switches_(switches) {}

  // A warning of the whole file.
  void Warn(WarningKind kind, std::string message);
  // Line 1, `line`, when it begins with a UTF-8 byte order mark.
  void ByteOrderMark(std::string_view line);
  // The limit `error` reached at line `at_line`, of `line_size` bytes as
  // read.
  void Limit(int error, std::size_t at_line, std::size_t line_size);
  void SyntaxError(const RuleSyntaxError& error);
  // The syntax error `made` before: the same finding of the findings to
  // use again, where it stands among them, else a copy.
  void SyntaxErrorMade(const Finding& made);
  // The findings of the check before this one, to be moved here where
  // they stand again rather than copied. They are looked for in order,
  // each where the last one found was, and one further.
  void UseAgain(std::vector<Finding> findings) { earlier_ = std::move(findings); }
  // The source has `count` rules: room for a finding for each, once many
  // are found.
  void ExpectRules(std::size_t count) { rules_ = count; }
  // `rule` compiles to the pattern part of `first`, an earlier rule.
  void Repeated(const KeptRule& rule, const KeptRule& first);
  // Gives the warning of a byte order mark its fix, once every rule is
  // known.
  void FixByteOrderMark(const std::vector<const KeptRule*>& rules);

  // What was found, in line order; the order of finding stands among the
  // findings of one line.
  std::vector<Finding> Take();
  // For each finding Take gave, in its order, the number of the earlier
  // finding it is, or kNoEarlierFinding; empty where none were given.
  std::vector<std::size_t> TakeEarlier() { return std::exchange(earlier_of_, {}); }

  std::string_view file() const { return file_; }
  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

 private:
  void Warning(WarningKind kind, Finding finding);
  Finding& AddError(Finding finding);
  Finding& Add(Finding finding);

  std::string_view file_;
  const WarningSwitches switches_;  // a copy: a few flags, and no lifetime to keep
  std::vector<Finding> findings_;
  int errors_ = 0;
  int warnings_ = 0;
  std::size_t rules_ = 0;
  std::vector<Finding> earlier_;
  std::size_t next_earlier_ = 0;
  std::vector<std::size_t> earlier_of_;  // for each finding, while earlier_ is given
  // The warning of a byte order mark, while it waits for its fix.
  std::optional<std::size_t> byte_order_mark_;
  std::string first_line_;  // line 1 as written, when it begins with the mark
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_FINDING_LIST_H_
