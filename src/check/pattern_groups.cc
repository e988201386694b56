#include "check/pattern_groups.h"

#include <algorithm>

#include "source/exception_table.h"

namespace syllabra {

void PatternGroup::Join(const KeptRule& rule) {
  if (one_ == nullptr) {
    one_ = &rule;
    first_ = &rule;
    return;
  }
  more_.push_back(&rule);
  if (first_ != nullptr && rule.line < first_->line) first_ = &rule;
}

void PatternGroup::Leave(const KeptRule& rule) {
  if (first_ == &rule) first_ = nullptr;
  if (one_ == &rule) {
    one_ = more_.empty() ? nullptr : more_.back();
    if (!more_.empty()) more_.pop_back();
    return;
  }
  const auto found = std::find(more_.begin(), more_.end(), &rule);
  if (found == more_.end()) return;
  *found = more_.back();
  more_.pop_back();
}

const KeptRule& PatternGroup::FindFirst() {
  first_ = one_;
  for (const KeptRule* rule : more_) {
    if (rule->line < first_->line) first_ = rule;
  }
  return *first_;
}

// Room for a full table's patterns at most half full, so that a source
// never makes the table again.
constexpr std::size_t kFirstSlots = 4096;
static_assert(ExceptionTable::kSlotCount * 2 <= kFirstSlots);

PatternGroups::PatternGroups() : slots_(kFirstSlots) {
  groups_.reserve(ExceptionTable::kSlotCount);
}

// FNV-1a: patterns are a few bytes long, where it is as good as any and
// faster.
std::uint32_t PatternGroups::HashOf(std::string_view pattern) {
  std::uint32_t hash = 2166136261U;
  for (const char c : pattern) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  return hash;
}

std::size_t PatternGroups::SlotOf(std::string_view pattern, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.group == 0) return at;
    if (slot.hash == hash && groups_[slot.group - 1].pattern == pattern) return at;
  }
}

void PatternGroups::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.group == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].group != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void PatternGroups::Add(KeptRule& rule) {
  const std::string_view pattern = rule.outcome.pattern();
  const std::uint32_t hash = HashOf(pattern);
  std::size_t at = SlotOf(pattern, hash);
  if (slots_[at].group == 0) {
    if (2 * (held_ + 1) > slots_.size()) {
      Grow();
      at = SlotOf(pattern, hash);
    }
    std::uint32_t group = 0;
    if (unused_.empty()) {
      groups_.emplace_back();
      group = static_cast<std::uint32_t>(groups_.size() - 1);
    } else {
      group = unused_.back();
      unused_.pop_back();
    }
    groups_[group].pattern.assign(pattern);
    slots_[at] = {group + 1, hash};
    ++held_;
  }
  rule.group = slots_[at].group - 1;
  groups_[rule.group].members.Join(rule);
}

void PatternGroups::Remove(KeptRule& rule) {
  if (rule.group == KeptRule::kNoGroup) return;
  PatternGroup& members = groups_[rule.group].members;
  members.Leave(rule);
  if (members.empty()) {
    unused_.push_back(rule.group);
    // Taken out of the table, and the slots after it that would no longer
    // be found from their own moved back into the gap.
    const std::string_view pattern = rule.outcome.pattern();
    std::size_t gap = SlotOf(pattern, HashOf(pattern));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (gap + 1) & mask; slots_[at].group != 0; at = (at + 1) & mask) {
      const std::size_t home = slots_[at].hash & mask;
      // Whether `home` lies cyclically in (gap, at]: then the slot stays.
      const bool stays = gap < at ? (home > gap && home <= at) : (home > gap || home <= at);
      if (stays) continue;
      slots_[gap] = slots_[at];
      gap = at;
    }
    slots_[gap] = {};
    --held_;
  }
  rule.group = KeptRule::kNoGroup;
}

}  // namespace syllabra
