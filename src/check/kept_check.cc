/*
 * Keeps a text as lines with their compiled rules, and checks it from those. Replace swaps the
 * changed lines, renumbers the ones after them and keeps the pattern groups in step; Check then
 * plays the kept lines in order through a new tally and a new finding list, so one check leaves no
 * counts behind for the next.
 */
#include "check/kept_check.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "base/resize_span.h"
#include "check/finding_list.h"
#include "check/load_tally.h"
#include "check/source_tally.h"
#include "compiler/rule_grammar.h"
#include "source/load_source.h"

namespace syllabra {
namespace {

// A Ctrl-Z ends the source wherever it stands.
constexpr char kCtrlZ = '\x1A';

}  // namespace

// The store is read only here: each later check counts from these two figures.
KeptCheck::KeptCheck(std::string file, TextStore& store)
    : file_(std::move(file)), used_(store.used()), capacity_(store.used() + store.free()) {
  LoadTally::RequireRoomForTheTable(store);
}

KeptCheck::KeptLine KeptCheck::Kept(const std::string& line, std::size_t number) {
  KeptLine kept;
  std::string_view text = line;
  const std::size_t ctrl_z = text.find(kCtrlZ);
  kept.ends_source = ctrl_z != std::string_view::npos;
  // Without a Ctrl-Z the position is npos, which keeps the whole line.
  text = text.substr(0, ctrl_z);
  // Capped one byte past the kept text, which still tells a line that was cut from one that just
  // fits.
  kept.length = std::min(text.size(), kLineKeptPastTheTable + 1);
  kept.text = text.substr(0, kLineKeptPastTheTable);
  if (IsRuleLine(kept.text)) {
    kept.rule = std::make_unique<KeptRule>();
    kept.rule->line = number;
    kept.rule->text = kept.text;
    kept.rule->outcome = CompileRuleAlone(kept.rule->text, buffer_);
    if (const std::optional<SyntaxFault>& fault = kept.rule->outcome.fault) {
      CompileContext context;
      context.place = {file_, number};
      kept.rule->syntax_finding = std::make_unique<Finding>(
          SyntaxErrorFinding(SyntaxErrorOf(kept.rule->text, *fault, context)));
    }
  }
  return kept;
}

void KeptCheck::Replace(std::size_t first, std::size_t removed,
                        const std::vector<std::string>& lines, std::size_t added) {
  // The old rules leave their groups before their lines go, since the groups point to them.
  for (std::size_t i = first; i < first + removed; ++i) {
    if (lines_[i].rule) groups_.Remove(*lines_[i].rule);
  }
  ResizeSpan(lines_, first, removed, added);
  for (std::size_t i = first; i < first + added; ++i) lines_[i] = Kept(lines.at(i), i + 1);
  // The lines after the change moved; their order did not.
  if (added != removed) {
    for (std::size_t i = first + added; i < lines_.size(); ++i) {
      if (lines_[i].rule) lines_[i].rule->line = i + 1;
    }
  }
  for (std::size_t i = first; i < first + added; ++i) {
    KeptRule* rule = lines_[i].rule.get();
    if (rule != nullptr && rule->outcome.did_compile()) groups_.Add(*rule);
  }
}

CheckedSource KeptCheck::Check(std::vector<Finding> earlier) {
  FindingList findings(file_, switches_);
  findings.UseAgain(std::move(earlier));
  SourceTally tally(findings, used_, capacity_);
  tally.ExpectLines(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const KeptLine& line = lines_[i];
    // Nothing follows the last line end, or a Ctrl-Z begins the line: the
    // loader reads no line more.
    if (line.text.empty() && (line.ends_source || i + 1 == lines_.size())) break;
    tally.Line(i + 1, line.length, line.text, line.rule.get());
    if (line.ends_source) break;
  }
  tally.CompileRules(groups_);
  // Before Take, which empties the list that the mark's warning is looked up in.
  findings.FixByteOrderMark(tally.rules());
  CheckedSource checked;
  checked.findings = findings.Take();
  // After Take, which clears these numbers if it has to sort the findings.
  checked.earlier = findings.TakeEarlier();
  checked.rules = tally.rules().size();
  checked.store_used = tally.store_used();
  checked.ram_used = tally.ram_used();
  return checked;
}

}  // namespace syllabra
