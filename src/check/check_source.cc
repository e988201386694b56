#include "check/check_source.h"

#include <algorithm>
#include <string>
#include <utility>

#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "source/compile_all.h"
#include "text/utf8.h"

namespace syllabra {

SourceChecker::SourceChecker(TextStore& store, std::string file, const WarningSwitches& switches)
    : store_(store), file_(std::move(file)), switches_(switches) {}

void SourceChecker::Check(InputFile& input) {
  ExceptionTable table(store_);
  SourcePlace where{file_, 0};
  LoadLines(input, table, store_, *this, where);
  input.Close();
  CompileRules(table);
  store_used_ = store_.used();
  FixByteOrderMark();
}

void SourceChecker::Warn(WarningKind kind, std::string message) {
  Finding finding;
  finding.severity = Severity::kWarning;
  finding.message = std::move(message);
  Warning(kind, std::move(finding));
}

std::vector<Finding> SourceChecker::TakeFindings() {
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
  }
  return std::exchange(findings_, {});
}

void SourceChecker::LimitReached(int error, std::size_t /*number*/) {
  load_limit_ = true;
  limit_on_line_ = error;
}

void SourceChecker::LineRead(std::size_t number, const std::string& line, bool is_rule) {
  if (number == 1 && line.starts_with(kUtf8ByteOrderMark)) {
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
  if (limit_on_line_) Limit(*std::exchange(limit_on_line_, std::nullopt), number, line);
  if (!is_rule) return;
  rules_.push_back({number, source_.size(), line.size()});
  source_ += line;
}

// Each rule on its own. Up to the first limit the rules are compiled in the
// table, charging the store as the compile run does; after it, and for the
// rules that never reached the table, in a store of their own.
void SourceChecker::CompileRules(ExceptionTable& table) {
  bool store_limit = load_limit_;
  patterns_.Reset(rules_.size());
  compiled_.reserve(source_.size() + rules_.size());
  CompileContext context;
  context.place.file = file_;
  for (std::size_t k = 0; k < rules_.size(); ++k) {
    const SourceRule& rule = rules_[k];
    context.current_exception_index = static_cast<int>(k);
    context.place.line = rule.line;
    std::string_view compiled;
    bool compiled_in_table = false;
    syntax_reported_ = false;
    if (!store_limit) {
      compiled_in_table = CompileInTable(table, context, compiled);
      if (!compiled_in_table && failed_on_store_) store_limit = true;
    }
    if (!compiled_in_table && !syntax_reported_) CompileAlone(TextOf(rule), context, compiled);
    if (compiled.empty()) continue;
    ram_used_ += RamCost(compiled.size());
    Compare(k, compiled);
  }
}

// A compile as the run's; false when it fails, after reporting why.
bool SourceChecker::CompileInTable(ExceptionTable& table, CompileContext& context,
                                   std::string_view& compiled) {
  failed_on_store_ = false;
  syntax_reported_ = false;
  const auto index = static_cast<std::size_t>(context.current_exception_index);
  // The check goes on past a failed rule, so it takes the failure here
  // where the compile run would end.
  try {
    if (const auto fault = CompileRuleOrFault(table, index, buffer_, context, store_)) {
      SyntaxError(SyntaxErrorOf(TextOf(rules_[index]), *fault, context));
      syntax_reported_ = true;
      return false;
    }
    compiled = table.slot(index).value();  // stands there until the table goes
    return true;
  } catch (const FatalError& error) {
    // Every rule up to the limit was loaded, so the store ran out for the
    // table as a whole: it is too large where it ends, at its last rule.
    const SourceRule& last = rules_.back();
    Limit(error.number(), last.line, TextOf(last));
    failed_on_store_ = true;
  }
  return false;
}

void SourceChecker::CompileAlone(std::string_view rule, CompileContext& context,
                                 std::string_view& compiled) {
  TextStore own_store;
  try {
    const RuleCompiled outcome = CompileExceptionOrFault(rule, buffer_, context, own_store);
    if (outcome.fault) {
      SyntaxError(SyntaxErrorOf(rule, *outcome.fault, context));
    } else {
      compiled = outcome.compiled;
    }
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): its limit is reported already
  }
}

// Warns of a rule given before, or of a pattern given before with another
// pronunciation.
void SourceChecker::Compare(std::size_t index, std::string_view compiled) {
  const std::size_t at = compiled_.size();
  compiled_ += compiled;
  compiled = std::string_view(compiled_).substr(at);
  // The mark is the one small "e" of a compiled rule; "C;" has none and
  // stands whole for its pattern.
  const std::size_t mark = compiled.find(kSeparatorMark);
  const std::string_view pattern = compiled.substr(0, mark);
  const std::string_view pronunciation =
      mark == std::string_view::npos ? std::string_view() : compiled.substr(mark + 1);
  const FirstRules::Rule* const first = patterns_.FindOrAdd({index, pattern, pronunciation});
  if (first == nullptr) return;
  const SourceRule& rule = rules_[index];
  const SourceRule& first_rule = rules_[first->index];
  const bool same = first->pronunciation == pronunciation;
  Finding finding;
  finding.severity = Severity::kWarning;
  finding.line = rule.line;
  finding.column = 1;
  finding.range = {0, rule.size};
  finding.source_line = TextOf(rule);
  finding.exact_duplicate = same;
  // Built in steps: g++ 12 at -O3 warns falsely of "\"" + a string.
  if (same) {
    finding.message = "the same rule as on line ";
  } else {
    finding.message.push_back('"');
    finding.message += pattern;
    finding.message += "\" is given another pronunciation than on line ";
  }
  finding.message += std::to_string(first_rule.line);
  finding.notes.push_back({first_rule.line,
                           1,
                           same ? "first written here" : "the first pronunciation is here",
                           std::string(TextOf(first_rule)),
                           {}});
  Warning(same ? WarningKind::kDuplicateRule : WarningKind::kConflictingRule, std::move(finding));
}

void SourceChecker::SyntaxError(const RuleSyntaxError& error) {
  ++errors_;
  findings_.push_back(SyntaxErrorFinding(error));
}

void SourceChecker::Limit(int error, std::size_t at_line, std::string_view line) {
  ++errors_;
  Finding finding;
  finding.code = error == kExceptionLimitExceeded ? "rule-limit" : "text-store";
  finding.line = at_line;
  finding.range = {0, line.size()};
  finding.message = LimitMessage(error, {file_, at_line});
  finding.limit = error;
  findings_.push_back(std::move(finding));
}

// Removing the mark is certain: the synthesizer reads no such mark, and
// the editors that wrote it hide it. It changes the object file, though,
// as the fix says: the first line is then another rule, or none, and
// the bytes of the mark no longer turn on foreign characters.
void SourceChecker::FixByteOrderMark() {
  if (!byte_order_mark_) return;
  Finding& finding = findings_.at(*std::exchange(byte_order_mark_, std::nullopt));
  const std::string_view rest = std::string_view(first_line_).substr(kUtf8ByteOrderMark.size());
  std::string title = "Remove the UTF-8 byte order mark; ";
  if (!IsRuleLine(rest)) {
    title += rest.empty() ? "line 1 becomes an empty line" : "line 1 becomes a comment";
  } else {
    // Whether another byte above 127 still turns them on.
    bool foreign = ScanBrackets(rest).foreign;
    for (std::size_t k = 1; k < rules_.size() && !foreign; ++k) {
      foreign = ScanBrackets(TextOf(rules_[k])).foreign;
    }
    title += "the object file changes: its first rule";
    if (!foreign) title += ", and in the autoload layout its \"18G\" record of foreign characters";
  }
  finding.fix = SyntaxFix{{0, kUtf8ByteOrderMark.size()}, ""};
  finding.fix_title = title;
  finding.notes.push_back({1, 1, "fix: " + std::move(title), {}, {}});
}

// Nothing when that kind is turned off.
void SourceChecker::Warning(WarningKind kind, Finding finding) {
  if (!switches_.Given(kind)) return;
  ++warnings_;
  finding.severity = Severity::kWarning;
  finding.code = NameOf(kind);
  findings_.push_back(std::move(finding));
}

Finding SyntaxErrorFinding(const RuleSyntaxError& error) {
  Finding finding;
  finding.code = SyntaxErrorCode(error.reason());
  finding.line = error.place().line;
  finding.column = error.column();
  finding.range = SyntaxErrorRange(error);
  finding.message = SyntaxErrorMessage(error);
  finding.source_line = error.rule();
  if (std::string note = SyntaxErrorNote(error); !note.empty()) {
    finding.notes.push_back({error.place().line, error.column(), std::move(note), {}, {}});
  }
  finding.fix = SyntaxErrorFix(error);
  finding.syntax = error;
  return finding;
}

std::string WithFixes(std::string_view bytes, const std::vector<Finding>& findings,
                      std::vector<MadeFix>* made) {
  std::vector<std::size_t> line_starts;
  ForEachSourceLine(bytes, [&](const SourceTextLine& line) { line_starts.push_back(line.start); });
  std::string fixed(bytes);
  // From the end, so that no edit moves the place of another.
  for (std::size_t k = findings.size(); k-- > 0;) {
    const Finding& finding = findings[k];
    if (!finding.fix || finding.line == 0 || finding.line > line_starts.size()) continue;
    const ByteRange range = finding.fix->range;
    const std::size_t start = line_starts[finding.line - 1] + range.start;
    if (made != nullptr) {
      made->push_back({finding.line, range.start + 1, fixed.substr(start, range.end - range.start),
                       finding.fix->text, finding.fix_title});
    }
    fixed.replace(start, range.end - range.start, finding.fix->text);
  }
  return fixed;
}

std::string FindingDiagnostic(const Finding& finding, std::string_view file,
                              DiagnosticStyle style) {
  // A syntax error's finding holds what its diagnostic is made of (the
  // message, the rule, the fix, the note at its place), so every finding
  // is written alike.
  const std::string place = finding.line == 0 ? std::string(kProgramName)
                                              : DiagnosticPlace(file, finding.line, finding.column);
  std::string message = finding.message;
  if (finding.severity == Severity::kWarning) message += " [-W" + finding.code + "]";
  std::string text = DiagnosticLine(place, finding.severity, message, style);
  if (!finding.source_line.empty()) {
    text += SourceExcerpt(finding.source_line, std::max<std::size_t>(finding.column, 1), style);
    if (finding.fix) {
      // A deletion shows a "-" under each byte it takes away, as gcc's do.
      const ByteRange& range = finding.fix->range;
      const std::string shown =
          finding.fix->text.empty() ? std::string(range.end - range.start, '-') : finding.fix->text;
      text += FixItLine(finding.source_line, range.start + 1, shown, style);
    }
  }
  for (const FindingNote& note : finding.notes) {
    text += DiagnosticLine(
        DiagnosticPlace(note.file.empty() ? file : note.file, note.line, note.column),
        Severity::kNote, note.message, style);
    if (!note.source_line.empty()) {
      text += SourceExcerpt(note.source_line, std::max<std::size_t>(note.column, 1), style);
    }
  }
  return text;
}

}  // namespace syllabra
