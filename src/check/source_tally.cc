#include "check/source_tally.h"

#include "base/text_store.h"
#include "check/pattern_groups.h"
#include "errors/error_numbers.h"
#include "source/compile_all.h"

namespace syllabra {

SourceTally::SourceTally(FindingList& findings, std::size_t used, std::size_t capacity)
    : findings_(findings), load_(used, capacity) {}

void SourceTally::CompileRules(PatternGroups& groups) {
  findings_.ExpectRules(rules_.size());
  used_ = load_.used();
  // A load that closed leaves every rule to be compiled alone.
  bool in_table = load_.open();
  bool out_of_store = false;
  CompileContext context;
  context.place.file = findings_.file();
  for (std::size_t k = 0; k < rules_.size(); ++k) {
    const KeptRule& rule = *rules_[k];
    const RuleOutcome& outcome = rule.outcome;
    const bool last = k + 1 == rules_.size();
    if (in_table) {
      // The rule's working copy and the copy its report needs are held
      // while it compiles, beside its slot.
      const std::size_t cost = TextStore::CostOfText(rule.text.size());
      if (2 * cost > load_.capacity() - used_) {
        // Every rule was loaded, so the store ran out for the table as a
        // whole: it is too large where it ends, at its last rule, where
        // it is told, before that rule's own findings.
        out_of_store = true;
        in_table = false;
      } else if (outcome.did_compile()) {
        used_ = used_ - cost + TextStore::CostOfText(outcome.compiled.size());
      }
    }
    // The load's limit is told in line order among the rules' findings.
    if (load_limit_ && load_limit_->line <= rule.line) TellLoadLimit();
    if (last && out_of_store) findings_.Limit(kOutOfTextStore, rule.line, rule.text.size());
    if (outcome.fault) {
      // A finding made before stands, but for its line; line 1 is told
      // apart, where a byte order mark makes the rule.
      Finding* made = rule.syntax_finding.get();
      if (made != nullptr && (made->line == 1) == (rule.line == 1)) {
        // Every note of a syntax error stands at its rule.
        made->line = rule.line;
        for (FindingNote& note : made->notes) note.line = rule.line;
        findings_.SyntaxErrorMade(*made);
      } else {
        context.current_exception_index = static_cast<int>(k);
        context.place.line = rule.line;
        findings_.SyntaxError(SyntaxErrorOf(rule.text, *outcome.fault, context));
      }
    }
    if (!outcome.did_compile()) continue;
    ram_used_ += RamCost(outcome.compiled.size());
    const KeptRule& first = groups.FirstOf(rule);
    if (&first != &rule) findings_.Repeated(rule, first);
  }
  if (load_limit_) TellLoadLimit();
}

void SourceTally::TellLoadLimit() {
  findings_.Limit(load_limit_->error, load_limit_->line, load_limit_->size);
  load_limit_.reset();
}

}  // namespace syllabra
