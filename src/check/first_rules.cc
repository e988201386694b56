#include "check/first_rules.h"

#include <algorithm>
#include <bit>

namespace syllabra {
namespace {

// FNV-1a: a pattern part is a few bytes, and each byte counts.
std::uint64_t HashOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  return hash;
}

}  // namespace

void FirstRules::Reset(std::size_t count) {
  rules_.clear();
  rules_.reserve(count);
  // At most half full, so that a probe ends soon.
  slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * count, 16)), 0);
}

const FirstRules::Rule* FirstRules::FindOrAdd(const Rule& rule) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = HashOf(rule.pattern) & mask;; at = (at + 1) & mask) {
    const std::uint32_t held = slots_[at];
    if (held == 0) {
      rules_.push_back(rule);
      slots_[at] = static_cast<std::uint32_t>(rules_.size());
      return nullptr;
    }
    const Rule& first = rules_[held - 1];
    if (first.pattern == rule.pattern) return &first;
  }
}

}  // namespace syllabra
