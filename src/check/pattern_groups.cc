#include "check/pattern_groups.h"

#include <algorithm>

namespace syllabra {

void PatternGroup::Join(const KeptRule& rule) {
  members_.push_back(&rule);
  if (first_ != nullptr && rule.line < first_->line) first_ = &rule;
}

void PatternGroup::Leave(const KeptRule& rule) {
  const auto found = std::find(members_.begin(), members_.end(), &rule);
  if (found == members_.end()) return;
  *found = members_.back();
  members_.pop_back();
  if (first_ == &rule) first_ = nullptr;
}

const KeptRule& PatternGroup::FindFirst() {
  first_ =
      *std::min_element(members_.begin(), members_.end(),
                        [](const KeptRule* a, const KeptRule* b) { return a->line < b->line; });
  return *first_;
}

void PatternGroups::Add(KeptRule& rule) {
  const std::string_view pattern = rule.outcome.pattern();
  auto found = groups_.find(pattern);
  if (found == groups_.end()) found = groups_.try_emplace(std::string(pattern)).first;
  found->second.Join(rule);
  rule.group = &found->second;
}

void PatternGroups::Remove(KeptRule& rule) {
  if (rule.group == nullptr) return;
  rule.group->Leave(rule);
  if (rule.group->empty()) groups_.erase(groups_.find(rule.outcome.pattern()));
  rule.group = nullptr;
}

}  // namespace syllabra
