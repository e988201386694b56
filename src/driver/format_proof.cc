#include "driver/format_proof.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/text_store.h"
#include "compiler/format_source.h"
#include "driver/exit_status.h"
#include "driver/memory_run.h"

namespace syllabra {
namespace {

// The three layouts, as the options that choose them.
const std::vector<std::vector<std::string>> kLayoutOptions = {{}, {"/C"}, {"/A"}};

// Both names given, so that no prompt's text is held.
std::vector<std::string> ProofArguments(const std::vector<std::string>& options) {
  std::vector<std::string> arguments = {"SOURCE.EXC", "SOURCE.EXS"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return arguments;
}

// Measured whole, so that a run that needs more than the synthesizer's
// store shows it in its high-water mark instead of ending with error 14
// where the names would decide it.
MemoryRun MeasuredRun(std::string_view source, const std::vector<std::string>& arguments) {
  return RunInMemory(arguments, arguments.front(), source, {}, kMeasuringStore);
}

std::string LayoutName(const std::vector<std::string>& options) {
  return options.empty() ? std::string("in the plain layout") : "with " + options.front();
}

// What a text compiles to, rule by rule and as whole measured runs in every
// layout.
struct Evidence {
  explicit Evidence(std::string_view text) : rules(CompileEachRule(text)) {
    for (const std::vector<std::string>& options : kLayoutOptions) {
      runs.push_back(MeasuredRun(text, ProofArguments(options)));
    }
  }

  // Whether a run that never runs out compiles.
  bool compiles() const { return runs.front().status == kExitSuccess; }

  std::vector<CompiledRule> rules;
  std::vector<MemoryRun> runs;
};

std::optional<std::string> Differences(const Evidence& original, const Evidence& formatted) {
  if (original.rules.size() != formatted.rules.size()) return "the number of rules changed";
  for (std::size_t i = 0; i < original.rules.size(); ++i) {
    if (original.rules[i] != formatted.rules[i]) {
      return "rule " + std::to_string(i + 1) + " compiles otherwise";
    }
  }
  for (std::size_t k = 0; k < kLayoutOptions.size(); ++k) {
    const MemoryRun& before = original.runs[k];
    const MemoryRun& after = formatted.runs[k];
    const std::string layout = LayoutName(kLayoutOptions[k]);
    if (after.status != before.status || after.report != before.report ||
        after.object != before.object) {
      return "a whole run " + layout + " ends otherwise";
    }
    if (after.store_high_water > before.store_high_water) {
      return "a run " + layout + " needs more of the text store at once (" +
             std::to_string(after.store_high_water) + " bytes against " +
             std::to_string(before.store_high_water) + ")";
    }
    // Under names long enough that the original runs out of store, a text
    // that needs less would reach the original's own end instead.
    if (!original.compiles() && after.store_high_water != before.store_high_water) {
      return "a run " + layout +
             " that runs out of the text store with the source would end otherwise";
    }
  }
  return std::nullopt;
}

// The most of the store that a measured run of no rules at all needs: the
// slot lists and the names of `arguments`.
std::size_t NamesShare(const std::vector<std::string>& arguments) {
  return MeasuredRun({}, arguments).store_high_water;
}

std::string RulesNotReadableNote(std::size_t count, bool compiles) {
  const std::string rules = count == 1 ? "1 rule is" : std::to_string(count) + " rules are";
  if (!compiles) {
    return rules +
           " left as written or in the shortest form: in a source that does not compile, only "
           "a form exactly as long as the rule keeps every run's need of the synthesizer's text "
           "store";
  }
  return rules +
         " written in the shortest form or left as written: the readable form is longer and "
         "would need more of the synthesizer's text store";
}

}  // namespace

FormatOutcome FormatWithProof(std::string_view original, std::string_view name,
                              const std::function<void(const RuleSyntaxError&)>& on_error) {
  FormatOutcome outcome;
  // A text that no rule's new form changes needs no proof, whether the
  // source compiles or not: where no form is as short as a rule, none is
  // exactly as long either.
  FittedSource fitted = FormatSourceToFit(original, name, RuleLengthBound::kNoLonger, on_error);
  if (fitted.text == original) {
    outcome.text = std::move(fitted.text);
    return outcome;
  }
  const Evidence before(original);
  const bool compiles = before.compiles();
  const RuleLengthBound bound =
      compiles ? RuleLengthBound::kNoLonger : RuleLengthBound::kSameLength;
  if (!compiles) fitted = FormatSourceToFit(original, name, bound);
  outcome.text = std::move(fitted.text);
  if (outcome.text == original) return outcome;
  const Evidence after(outcome.text);
  outcome.proof_failure = Differences(before, after);
  if (outcome.proof_failure) return outcome;
  // A second formatting must change nothing, or the form is no canonical one.
  if (FormatSourceToFit(outcome.text, name, bound).text != outcome.text) {
    outcome.proof_failure = "a second formatting changes it again";
    return outcome;
  }
  if (fitted.rules_not_readable > 0) {
    outcome.notes.push_back(RulesNotReadableNote(fitted.rules_not_readable, compiles));
  }
  // Compiled as the user most likely compiles `name` (the object's name
  // asked for and left as it is): the rules' share of the store is the
  // same under every name, so only the names' shares are measured, and
  // only where the formatted text needs less.
  const std::size_t needed_before = before.runs.front().store_high_water;
  const std::size_t needed_after = after.runs.front().store_high_water;
  if (compiles && needed_after < needed_before) {
    const std::size_t proof_names = NamesShare(ProofArguments({}));
    const std::size_t own_names = NamesShare({std::string(name)});
    const auto runs_out_under_its_name = [&](std::size_t needed) {
      return needed - proof_names + own_names > TextStore::kCapacity;
    };
    if (runs_out_under_its_name(needed_before) && !runs_out_under_its_name(needed_after)) {
      outcome.notes.push_back("compiled as '" + std::string(name) +
                              "', the source runs out of the synthesizer's text store (error "
                              "14); the formatted text needs less of it, and compiles");
    }
  }
  return outcome;
}

std::optional<std::string> FixedRulesPastTheStore(std::string_view original,
                                                  std::string_view fixed) {
  if (fixed == original) return std::nullopt;
  // A source named "A." written to "." gives the shortest names of all.
  const std::size_t room = TextStore::kCapacity - NamesShare({"A.", "."});
  // The rules' share: what a measured run needs beyond its names'.
  const std::size_t proof_names = NamesShare(ProofArguments({}));
  const auto rules_share = [&](std::string_view text) {
    return MeasuredRun(text, ProofArguments({})).store_high_water - proof_names;
  };
  const std::size_t needed = rules_share(fixed);
  if (needed <= room || needed <= rules_share(original)) return std::nullopt;
  return "the fixed rules would need " + std::to_string(needed) +
         " bytes of the synthesizer's text store at once, where at most " + std::to_string(room) +
         " are left beside the names of a run";
}

std::optional<std::string> FormatProofFailure(std::string_view original,
                                              std::string_view formatted) {
  if (formatted == original) return std::nullopt;
  return Differences(Evidence(original), Evidence(formatted));
}

}  // namespace syllabra
