#include "output/check_source.h"

#include <algorithm>
#include <string>
#include <utility>

#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "output/source_line_reader.h"

namespace syllabra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// The store and the switches are kept by reference and must outlive the checker. One checker
// serves one source: Check does not clear the rules and texts it has gathered.
SourceChecker::SourceChecker(TextStore& store, std::string file, const WarningSwitches& switches)
    : store_(store), file_(std::move(file)), switches_(switches) {}

void SourceChecker::Check(InputFile& input) {
  ExceptionTable table(store_);
  Load(input, table);
  CompileRules(table);
  store_used_ = store_.used();
}

// The line stays 0, which sorts the warning before those with a line and makes FindingDiagnostic
// name the program instead of a place in the file.
void SourceChecker::Warn(WarningKind kind, std::string message) {
  Finding finding;
  finding.severity = Severity::kWarning;
  finding.message = std::move(message);
  Warning(kind, std::move(finding));
}

std::vector<Finding> SourceChecker::TakeFindings() {
  // Findings from loading come before those from compiling, so they are not yet in line order
  // here.
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return std::exchange(findings_, {});
}

void SourceChecker::Load(InputFile& input, ExceptionTable& table) {
  SourceLineReader reader(input);
  std::string line;
  std::size_t line_number = 0;
  while (!reader.AtEnd()) {
    ++line_number;
    // A line after 2001 rules is the limit, whatever it holds.
    const bool past_the_table = !load_limit_ && table.full();
    // A line longer than the whole store fits in no run: the rest of it
    // changes no finding, so it is passed over, not held.
    bool cut = false;
    reader.ReadLineCut(line, TextStore::kCapacity + 1, cut);
    if (line_number == 1 && line.starts_with(kByteOrderMark)) {
      Finding finding;
      finding.line = 1;
      finding.column = 1;
      finding.range = {0, kByteOrderMark.size()};
      finding.message =
          "the file begins with a UTF-8 byte order mark, which is read as part of the first line";
      finding.source_line = line;
      Warning(WarningKind::kByteOrderMark, std::move(finding));
    }
    if (past_the_table) {
      load_limit_ = true;
      Limit(kExceptionLimitExceeded, line_number, line);
    }
    const bool is_rule = IsRuleLine(line);
    if (!load_limit_) {
      StoredText& slot = table.slot(table.count());
      slot.Assign({});
      if (line.size() > store_.LongestFittingText()) {
        load_limit_ = true;
        Limit(kOutOfTextStore, line_number, line);
      } else {
        slot.Assign(line);
        if (is_rule) table.KeepNextSlot(line_number);
      }
    }
    if (is_rule) rules_.push_back({line_number, line});
  }
  input.Close();
}

// Each rule on its own. Up to the first limit the rules are compiled in the
// table, charging the store as the compile run does; after it, and for the
// rules that never reached the table, in a store of their own.
void SourceChecker::CompileRules(ExceptionTable& table) {
  bool store_limit = load_limit_;
  for (std::size_t k = 0; k < rules_.size(); ++k) {
    const SourceRule& rule = rules_[k];
    CompileContext context;
    context.current_exception_index = static_cast<int>(k);
    context.place = {file_, rule.line};
    std::string compiled;
    bool compiled_in_table = false;
    syntax_reported_ = false;
    if (!store_limit) {
      compiled_in_table = CompileInTable(table.slot(k), context, compiled);
      if (!compiled_in_table && failed_on_store_) store_limit = true;
    }
    if (!compiled_in_table && !syntax_reported_) CompileAlone(rule.text, context, compiled);
    if (!compiled.empty()) Compare(k, compiled);
  }
}

// A compile as the run's; false when it fails, after reporting why.
bool SourceChecker::CompileInTable(StoredText& slot, CompileContext& context,
                                   std::string& compiled) {
  failed_on_store_ = false;
  syntax_reported_ = false;
  // The check goes on past a failed rule, so it takes the failure here
  // where the compile run would end.
  try {
    const StoredText working_copy(store_, slot.value());
    std::string text = working_copy.value();
    CompileException(text, context, store_);
    slot.Assign(text);
    compiled = std::move(text);
    return true;
  } catch (const RuleSyntaxError& error) {
    SyntaxError(error);
    syntax_reported_ = true;
  } catch (const FatalError& error) {
    Limit(error.number(), context.place.line, rules_[context.current_exception_index].text);
    failed_on_store_ = true;
  }
  return false;
}

void SourceChecker::CompileAlone(const std::string& rule, CompileContext& context,
                                 std::string& compiled) {
  TextStore own_store;
  std::string text = rule;
  try {
    CompileException(text, context, own_store);
    compiled = std::move(text);
  } catch (const RuleSyntaxError& error) {
    SyntaxError(error);
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): its limit is reported already
  }
}

// Warns of a rule given before, or of a pattern given before with another
// pronunciation.
void SourceChecker::Compare(std::size_t index, const std::string& compiled) {
  const SourceRule& rule = rules_[index];
  // The mark is the one small "e" of a compiled rule; "C;" has none and
  // stands whole for its pattern.
  const std::size_t mark = compiled.find(kSeparatorMark);
  const std::string pattern = compiled.substr(0, mark);
  const std::string pronunciation = mark == std::string::npos ? "" : compiled.substr(mark + 1);
  const auto [first, is_new] = patterns_.try_emplace(pattern, index, pronunciation);
  if (is_new) return;
  const auto& [first_index, first_pronunciation] = first->second;
  const SourceRule& first_rule = rules_[first_index];
  const bool same = first_pronunciation == pronunciation;
  Finding finding;
  finding.severity = Severity::kWarning;
  finding.line = rule.line;
  finding.column = 1;
  finding.range = {0, rule.text.size()};
  finding.source_line = rule.text;
  finding.exact_duplicate = same;
  finding.message = same ? "the same rule as on line " + std::to_string(first_rule.line)
                         : "\"" + pattern + "\" is given another pronunciation than on line " +
                               std::to_string(first_rule.line);
  finding.notes.push_back({first_rule.line, 1,
                           same ? "first written here" : "the first pronunciation is here",
                           first_rule.text});
  Warning(same ? WarningKind::kDuplicateRule : WarningKind::kConflictingRule, std::move(finding));
}

void SourceChecker::SyntaxError(const RuleSyntaxError& error) {
  ++errors_;
  Finding finding;
  finding.code = SyntaxErrorCode(error.reason());
  finding.line = error.place().line;
  finding.column = error.column();
  finding.range = SyntaxErrorRange(error);
  finding.message = SyntaxErrorMessage(error);
  finding.source_line = error.rule();
  if (std::string note = SyntaxErrorNote(error); !note.empty()) {
    finding.notes.push_back({error.place().line, error.column(), std::move(note), {}});
  }
  finding.fix = SyntaxErrorFix(error);
  // FindingDiagnostic builds its text from this copy alone and passes over the other fields, which
  // serve other readers of the finding.
  finding.syntax = error;
  findings_.push_back(std::move(finding));
}

void SourceChecker::Limit(int error, std::size_t at_line, const std::string& line) {
  ++errors_;
  Finding finding;
  finding.code = error == kExceptionLimitExceeded ? "rule-limit" : "text-store";
  finding.line = at_line;
  finding.range = {0, line.size()};
  finding.message = LimitMessage(error, {file_, at_line});
  finding.limit = error;
  findings_.push_back(std::move(finding));
}

// Nothing when that kind is turned off.
void SourceChecker::Warning(WarningKind kind, Finding finding) {
  // Tested before the count, so warnings() leaves out kinds that are turned off.
  if (!switches_.Given(kind)) return;
  ++warnings_;
  finding.severity = Severity::kWarning;
  finding.code = NameOf(kind);
  findings_.push_back(std::move(finding));
}

std::string FindingDiagnostic(const Finding& finding, std::string_view file,
                              DiagnosticStyle style) {
  if (finding.syntax) return SyntaxErrorDiagnostic(*finding.syntax, style);
  const std::string place = finding.line == 0 ? std::string(kProgramName)
                                              : DiagnosticPlace(file, finding.line, finding.column);
  std::string message = finding.message;
  if (finding.severity == Severity::kWarning) message += " [-W" + finding.code + "]";
  std::string text = DiagnosticLine(place, finding.severity, message, style);
  if (!finding.source_line.empty()) {
    // Column 0 means the whole line, but the excerpt counts from 1, so its mark goes to the first
    // byte.
    text += SourceExcerpt(finding.source_line, std::max<std::size_t>(finding.column, 1), style);
    // The fix's range is 0-based and the printed column 1-based: a start of 4 is given as 5.
    if (finding.fix) {
      text +=
          FixItLine(finding.source_line, finding.fix->range.start + 1, finding.fix->text, style);
    }
  }
  for (const FindingNote& note : finding.notes) {
    text += DiagnosticLine(DiagnosticPlace(file, note.line, note.column), Severity::kNote,
                           note.message, style);
    if (!note.source_line.empty()) {
      text += SourceExcerpt(note.source_line, std::max<std::size_t>(note.column, 1), style);
    }
  }
  return text;
}

}  // namespace syllabra
