#include "compare/rule_changes.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "errors/diagnostic.h"
#include "object/object_layout.h"

namespace syllabra {
namespace {

using Index = std::size_t;

// For each k, the length of the longest strictly increasing run of
// `values` that ends at values[k] (patience sorting).
std::vector<std::size_t> LongestEndingAt(const std::vector<Index>& values) {
  std::vector<Index> tails;  // the least last value of a run of each length
  std::vector<std::size_t> lengths(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), values[k]);
    lengths[k] = static_cast<std::size_t>(at - tails.begin()) + 1;
    if (at == tails.end()) {
      tails.push_back(values[k]);
    } else {
      *at = values[k];
    }
  }
  return lengths;
}

// Of the shared rules, in the old version's order with their places in
// the new one, which stand in every longest sequence that keeps its order
// in both: exactly those have not moved. The answer depends only on the
// two orders, so it is the same read from either version.
std::vector<bool> InEveryLongestOrder(const std::vector<Index>& new_places) {
  const std::size_t count = new_places.size();
  const std::vector<std::size_t> ending = LongestEndingAt(new_places);
  // The longest run starting at k, found as the longest ending there in
  // the sequence read backwards with its order turned round.
  std::vector<Index> backwards(count);
  for (std::size_t k = 0; k < count; ++k) {
    backwards[k] = std::numeric_limits<Index>::max() - new_places[count - 1 - k];
  }
  const std::vector<std::size_t> ending_backwards = LongestEndingAt(backwards);
  const std::size_t longest = count == 0 ? 0 : *std::max_element(ending.begin(), ending.end());
  // A rule in some longest sequence stands there at the place `ending`
  // gives; it is in all of them when no other rule can take that place.
  std::vector<std::size_t> at_place(longest + 1, 0);
  std::vector<bool> in_some(count);
  for (std::size_t k = 0; k < count; ++k) {
    in_some[k] = ending[k] + ending_backwards[count - 1 - k] - 1 == longest;
    if (in_some[k]) ++at_place[ending[k]];
  }
  std::vector<bool> in_every(count);
  for (std::size_t k = 0; k < count; ++k) in_every[k] = in_some[k] && at_place[ending[k]] == 1;
  return in_every;
}

// The k-th rule of a pattern in one version is paired with the k-th of it
// in the other. Gives each version's partners, and the first rule of each
// rule's pattern in its own version.
struct Pairing {
  std::vector<std::optional<Index>> old_partner;
  std::vector<std::optional<Index>> new_partner;
  std::vector<Index> old_first;
  std::vector<Index> new_first;
};

Pairing PairRules(const Version& old_version, const Version& new_version) {
  Pairing pairing;
  pairing.old_partner.resize(old_version.rules.size());
  pairing.new_partner.resize(new_version.rules.size());
  std::unordered_map<std::string_view, std::vector<Index>> old_of_pattern;
  for (Index i = 0; i < old_version.rules.size(); ++i) {
    std::vector<Index>& list = old_of_pattern[old_version.rules[i].Pattern()];
    list.push_back(i);
    pairing.old_first.push_back(list.front());
  }
  std::unordered_map<std::string_view, std::vector<Index>> new_of_pattern;
  for (Index j = 0; j < new_version.rules.size(); ++j) {
    const std::string_view pattern = new_version.rules[j].Pattern();
    std::vector<Index>& list = new_of_pattern[pattern];
    list.push_back(j);
    pairing.new_first.push_back(list.front());
    const auto old_list = old_of_pattern.find(pattern);
    if (old_list != old_of_pattern.end() && list.size() <= old_list->second.size()) {
      const Index i = old_list->second[list.size() - 1];
      pairing.old_partner[i] = j;
      pairing.new_partner[j] = i;
    }
  }
  return pairing;
}

void CompareFraming(const Version& old_version, const Version& new_version,
                    std::vector<RuleChange>& changes) {
  const Framing old_framing = FramingOf(old_version, new_version);
  const Framing new_framing = FramingOf(new_version, old_version);
  if (!old_framing.known || !new_framing.known) return;
  const ObjectLayout a = old_framing.layout;
  const ObjectLayout b = new_framing.layout;
  if (a.chain_mode != b.chain_mode || a.autoload_mode != b.autoload_mode) {
    RuleChange change;
    change.kind = ChangeKind::kLayout;
    change.old_framing = LayoutName(a);
    change.new_framing = LayoutName(b);
    changes.push_back(std::move(change));
  }
  // Only an autoload file can hold the command.
  if (a.autoload_mode && b.autoload_mode &&
      old_framing.foreign_record != new_framing.foreign_record) {
    RuleChange change;
    change.kind = ChangeKind::kForeignRecord;
    change.old_framing = old_framing.foreign_record ? "yes" : "no";
    change.new_framing = new_framing.foreign_record ? "yes" : "no";
    changes.push_back(std::move(change));
  }
}

// The line of a moved rule, and of the `after` rules that moved with it.
std::string MovedLine(const RuleChange& change, const Version& old_version,
                      const Version& new_version, std::size_t after) {
  std::string line = RulePlace(new_version, *change.new_rule) + ": moved";
  if (after > 0) {
    line += " with the " + (after == 1 ? std::string("rule") : std::to_string(after) + " rules") +
            " after it";
  }
  return line + " from " + RulePlace(old_version, *change.old_rule) + ": " +
         change.new_rule->readable;
}

}  // namespace

Framing FramingOf(const Version& version, const Version& other) {
  if (version.kind == VersionKind::kObject) {
    return {true, version.layout, version.foreign_record};
  }
  if (version.kind == VersionKind::kSource && other.kind == VersionKind::kObject) {
    return {true, other.layout, other.layout.autoload_mode && version.AnyForeign()};
  }
  return {};
}

std::vector<RuleChange> CompareVersions(const Version& old_version, const Version& new_version) {
  std::vector<RuleChange> changes;
  CompareFraming(old_version, new_version, changes);
  const Pairing pairing = PairRules(old_version, new_version);

  std::vector<Index> new_places;  // of the shared rules, in the old order
  for (const auto& partner : pairing.old_partner) {
    if (partner) new_places.push_back(*partner);
  }
  const std::vector<bool> in_place = InEveryLongestOrder(new_places);
  std::vector<bool> new_in_place(new_version.rules.size());
  for (std::size_t k = 0; k < new_places.size(); ++k) new_in_place[new_places[k]] = in_place[k];

  // Each change with where it goes: a removed rule just after the last
  // rule before it that stays in place, ahead of what the new version has
  // there; the others at their place in the new version.
  using Place = std::tuple<Index, int, Index>;
  std::vector<std::pair<Place, RuleChange>> placed;
  Index after_in_place = 0;
  for (Index i = 0; i < old_version.rules.size(); ++i) {
    if (const auto partner = pairing.old_partner[i]) {
      if (new_in_place[*partner]) after_in_place = *partner + 1;
      continue;
    }
    RuleChange change;
    change.kind = ChangeKind::kRemoved;
    change.old_rule = &old_version.rules[i];
    if (pairing.old_first[i] != i) change.same_pattern = &old_version.rules[pairing.old_first[i]];
    placed.emplace_back(Place{after_in_place, 0, i}, std::move(change));
  }
  for (Index j = 0; j < new_version.rules.size(); ++j) {
    RuleChange change;
    change.new_rule = &new_version.rules[j];
    if (const auto partner = pairing.new_partner[j]) {
      change.old_rule = &old_version.rules[*partner];
      change.moved = !new_in_place[j];
      const bool same = change.old_rule->compiled == change.new_rule->compiled;
      if (same && !change.moved) continue;
      change.kind = same ? ChangeKind::kMoved : ChangeKind::kChanged;
    } else {
      change.kind = ChangeKind::kAdded;
      if (pairing.new_first[j] != j) change.same_pattern = &new_version.rules[pairing.new_first[j]];
    }
    placed.emplace_back(Place{j, 1, 0}, std::move(change));
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [where, change] : placed) changes.push_back(std::move(change));
  return changes;
}

std::string RulePlace(const Version& version, const VersionRule& rule) {
  if (version.kind == VersionKind::kSource) return DiagnosticPlace(version.name, rule.line);
  return version.name + ", rule " + std::to_string(rule.number);
}

std::string_view ChangeKindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::kLayout:
      return "layout";
    case ChangeKind::kForeignRecord:
      return "foreign-record";
    case ChangeKind::kRemoved:
      return "removed";
    case ChangeKind::kAdded:
      return "added";
    case ChangeKind::kChanged:
      return "changed";
    case ChangeKind::kMoved:
      return "moved";
  }
  return {};
}

std::string ChangeLine(const RuleChange& change, const Version& old_version,
                       const Version& new_version) {
  switch (change.kind) {
    case ChangeKind::kLayout:
      return new_version.name + ": layout changed from " + old_version.name + ": " +
             change.old_framing + " to " + change.new_framing;
    case ChangeKind::kForeignRecord:
      return new_version.name + ": \"18G\" record (foreign characters) changed from " +
             old_version.name + ": " + change.old_framing + " to " + change.new_framing;
    case ChangeKind::kRemoved:
    case ChangeKind::kAdded: {
      const bool removed = change.kind == ChangeKind::kRemoved;
      const Version& version = removed ? old_version : new_version;
      const VersionRule& rule = removed ? *change.old_rule : *change.new_rule;
      std::string line = RulePlace(version, rule) + ": " + std::string(ChangeKindName(change.kind));
      if (change.same_pattern != nullptr) {
        line += " with the pattern of " + RulePlace(version, *change.same_pattern);
      }
      return line + ": " + rule.readable;
    }
    case ChangeKind::kChanged:
      return RulePlace(new_version, *change.new_rule) +
             (change.moved ? ": changed and moved from " : ": changed from ") +
             RulePlace(old_version, *change.old_rule) + ": " + change.old_rule->readable + " to " +
             change.new_rule->PronunciationShown();
    case ChangeKind::kMoved:
      return MovedLine(change, old_version, new_version, 0);
  }
  return {};
}

std::vector<std::string> ChangeLines(const std::vector<RuleChange>& changes,
                                     const Version& old_version, const Version& new_version) {
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < changes.size(); ++k) {
    const RuleChange& change = changes[k];
    if (change.kind != ChangeKind::kMoved) {
      lines.push_back(ChangeLine(change, old_version, new_version));
      continue;
    }
    std::size_t after = 0;
    while (k + after + 1 < changes.size()) {
      const RuleChange& next = changes[k + after + 1];
      const bool together = next.kind == ChangeKind::kMoved &&
                            next.new_rule->number == change.new_rule->number + after + 1 &&
                            next.old_rule->number == change.old_rule->number + after + 1;
      if (!together) break;
      ++after;
    }
    lines.push_back(MovedLine(change, old_version, new_version, after));
    k += after;
  }
  return lines;
}

}  // namespace syllabra
