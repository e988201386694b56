#include "check/check_source.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "check/finding_list.h"
#include "check/kept_rule.h"
#include "check/pattern_groups.h"
#include "check/rule_outcome.h"
#include "check/source_tally.h"
#include "compiler/rule_grammar.h"
#include "errors/fatal_diagnostic.h"
#include "source/load_source.h"
#include "source/source_line_reader.h"

namespace syllabra {
namespace {

// What the loader keeps of a line past the table's end, and whether the
// line was longer.
class LineCut final : public LineOverflow {
 public:
  std::size_t Overflowed(std::size_t kept) override {
    longer = true;
    return kept;
  }
  bool longer = false;
};

}  // namespace

SourceChecker::SourceChecker(TextStore& store, std::string file, const WarningSwitches& switches)
    : store_(store),
      file_(std::move(file)),
      findings_(std::make_unique<FindingList>(file_, switches)) {}

SourceChecker::~SourceChecker() = default;

// Read line by line, as the loader reads: of a rule its text and what it
// compiles to are kept, of any other line nothing.
void SourceChecker::Check(InputFile& input) {
  LoadTally::RequireRoomForTheTable(store_);
  SourceTally tally(*findings_, store_.used(), store_.used() + store_.free());
  std::deque<KeptRule> rules;  // which stay where they are as more come
  PatternGroups groups;
  std::string buffer;
  SourceLineReader reader(input);
  std::string line;
  for (std::size_t number = 1; !reader.AtEnd(); ++number) {
    LineCut cut;
    reader.ReadLine(line, kLineKeptPastTheTable, cut);
    const std::size_t length = cut.longer ? kLineKeptPastTheTable + 1 : line.size();
    KeptRule* rule = nullptr;
    if (IsRuleLine(line)) {
      rule = &rules.emplace_back();
      rule->line = number;
      rule->text = line;
      rule->outcome = CompileRuleAlone(line, buffer);
      if (rule->outcome.did_compile()) groups.Add(*rule);
    }
    tally.Line(number, length, line, rule);
  }
  input.Close();
  tally.CompileRules(groups);
  findings_->FixByteOrderMark(tally.rules());
  rule_count_ = rules.size();
  store_used_ = tally.store_used();
  ram_used_ = tally.ram_used();
}

void SourceChecker::Warn(WarningKind kind, std::string message) {
  findings_->Warn(kind, std::move(message));
}

std::vector<Finding> SourceChecker::TakeFindings() { return findings_->Take(); }

int SourceChecker::errors() const { return findings_->errors(); }
int SourceChecker::warnings() const { return findings_->warnings(); }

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
  std::string text;
  AppendFindingDiagnostic(text, finding, file, style);
  return text;
}

void AppendFindingDiagnostic(std::string& out, const Finding& finding, std::string_view file,
                             DiagnosticStyle style) {
  // A syntax error's finding holds what its diagnostic is made of (the
  // message, the rule, the fix, the note at its place), so every finding
  // is written alike.
  const std::string tail =
      finding.severity == Severity::kWarning ? " [-W" + finding.code + "]" : std::string();
  if (finding.line == 0) {
    AppendDiagnosticLine(out, kProgramName, finding.severity, finding.message, style, tail);
  } else {
    AppendDiagnosticLine(out, DiagnosticAt{file, finding.line, finding.column}, finding.severity,
                         finding.message, style, tail);
  }
  if (!finding.source_line.empty()) {
    AppendSourceExcerpt(out, finding.source_line, std::max<std::size_t>(finding.column, 1), style);
    if (finding.fix) {
      // A deletion shows a "-" under each byte it takes away, as gcc's do.
      const ByteRange& range = finding.fix->range;
      const std::string shown =
          finding.fix->text.empty() ? std::string(range.end - range.start, '-') : finding.fix->text;
      AppendFixItLine(out, finding.source_line, range.start + 1, shown, style);
    }
  }
  for (const FindingNote& note : finding.notes) {
    AppendDiagnosticLine(out,
                         DiagnosticAt{note.file.empty() ? file : note.file, note.line, note.column},
                         Severity::kNote, note.message, style);
    if (!note.source_line.empty()) {
      AppendSourceExcerpt(out, note.source_line, std::max<std::size_t>(note.column, 1), style);
    }
  }
}

}  // namespace syllabra
