#include "check/finding_list.h"

#include <algorithm>
#include <utility>

#include "compiler/rule_grammar.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "text/utf8.h"

namespace syllabra {

void FindingList::Warn(WarningKind kind, std::string message) {
  Finding finding;
  finding.message = std::move(message);
  Warning(kind, std::move(finding));
}

void FindingList::ByteOrderMark(std::string_view line) {
  if (!line.starts_with(kUtf8ByteOrderMark)) return;
  Finding finding;
  finding.line = 1;
  finding.column = 1;
  finding.range = {0, kUtf8ByteOrderMark.size()};
  finding.message =
      "the file begins with a UTF-8 byte order mark, which is read as part of the first line";
  finding.source_line = line;
  const std::size_t index = findings_.size();
  Warning(WarningKind::kByteOrderMark, std::move(finding));
  if (findings_.size() > index) {
    byte_order_mark_ = index;
    first_line_ = line;
  }
}

void FindingList::Limit(int error, std::size_t at_line, std::size_t line_size) {
  ++errors_;
  Finding finding;
  finding.code = error == kExceptionLimitExceeded ? "rule-limit" : "text-store";
  finding.line = at_line;
  finding.range = {0, line_size};
  finding.message = LimitMessage(error, {std::string(file_), at_line});
  finding.limit = error;
  Add(std::move(finding));
}

void FindingList::SyntaxError(const RuleSyntaxError& error) { AddError(SyntaxErrorFinding(error)); }

void FindingList::SyntaxErrorMade(const Finding& made) {
  for (std::size_t at = next_earlier_; at < earlier_.size() && at < next_earlier_ + 2; ++at) {
    if (earlier_[at] == made) {
      next_earlier_ = at + 1;
      AddError(std::move(earlier_[at]));
      earlier_of_.back() = at;
      return;
    }
  }
  AddError(made);
}

Finding& FindingList::AddError(Finding finding) {
  ++errors_;
  // A text with many errors has one in most rules: room for one a rule
  // then, so that no finding, which is large, is moved again.
  constexpr std::size_t kManyErrors = 64;
  if (findings_.size() == kManyErrors) findings_.reserve(findings_.size() + rules_);
  return Add(std::move(finding));
}

// A rule given before, or a pattern given before with another
// pronunciation.
void FindingList::Repeated(const KeptRule& rule, const KeptRule& first) {
  const bool same = first.outcome.pronunciation() == rule.outcome.pronunciation();
  Finding finding;
  finding.line = rule.line;
  finding.column = 1;
  finding.range = {0, rule.text.size()};
  finding.source_line = rule.text;
  finding.exact_duplicate = same;
  // Built in steps: g++ 12 at -O3 warns falsely of "\"" + a string.
  if (same) {
    finding.message = "the same rule as on line ";
  } else {
    finding.message.push_back('"');
    finding.message += rule.outcome.pattern();
    finding.message += "\" is given another pronunciation than on line ";
  }
  finding.message += std::to_string(first.line);
  finding.notes.push_back({first.line,
                           1,
                           same ? "first written here" : "the first pronunciation is here",
                           first.text,
                           {}});
  Warning(same ? WarningKind::kDuplicateRule : WarningKind::kConflictingRule, std::move(finding));
}

// Removing the mark is certain: the synthesizer reads no such mark, and
// the editors that wrote it hide it. It changes the object file, though,
// as the fix says: the first line is then another rule, or none, and
// the bytes of the mark no longer turn on foreign characters.
void FindingList::FixByteOrderMark(const std::vector<const KeptRule*>& rules) {
  if (!byte_order_mark_) return;
  Finding& finding = findings_.at(*std::exchange(byte_order_mark_, std::nullopt));
  const std::string_view rest = std::string_view(first_line_).substr(kUtf8ByteOrderMark.size());
  std::string title = "Remove the UTF-8 byte order mark; ";
  if (!IsRuleLine(rest)) {
    title += rest.empty() ? "line 1 becomes an empty line" : "line 1 becomes a comment";
  } else {
    // Whether another byte above 127 still turns them on; line 1 is the
    // first rule.
    const bool foreign = ScanBrackets(rest).foreign ||
                         std::any_of(rules.begin() + 1, rules.end(), [](const KeptRule* rule) {
                           return ScanBrackets(rule->text).foreign;
                         });
    title += "the object file changes: its first rule";
    if (!foreign) title += ", and in the autoload layout its \"18G\" record of foreign characters";
  }
  finding.fix = SyntaxFix{{0, kUtf8ByteOrderMark.size()}, ""};
  finding.fix_title = title;
  finding.notes.push_back({1, 1, "fix: " + std::move(title), {}, {}});
}

std::vector<Finding> FindingList::Take() {
  const auto by_line = [](const Finding& a, const Finding& b) { return a.line < b.line; };
  // Mostly found in line order already; otherwise their numbers are sorted,
  // and each finding, which is large, is moved once.
  if (!std::is_sorted(findings_.begin(), findings_.end(), by_line)) {
    std::vector<std::size_t> order(findings_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return findings_[a].line < findings_[b].line;
    });
    std::vector<Finding> sorted;
    sorted.reserve(findings_.size());
    for (const std::size_t i : order) sorted.push_back(std::move(findings_[i]));
    findings_ = std::move(sorted);
    earlier_of_.clear();  // which earlier finding each is no longer stands
  }
  return std::exchange(findings_, {});
}

Finding& FindingList::Add(Finding finding) {
  if (!earlier_.empty()) earlier_of_.push_back(kNoEarlierFinding);
  return findings_.emplace_back(std::move(finding));
}

// Nothing when that kind is turned off.
void FindingList::Warning(WarningKind kind, Finding finding) {
  if (!switches_.Given(kind)) return;
  ++warnings_;
  finding.severity = Severity::kWarning;
  finding.code = NameOf(kind);
  Add(std::move(finding));
}

}  // namespace syllabra
