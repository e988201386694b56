// The index of patterns against a plain map of the same rules, as rules
// come and go in random order, past the size it is made for and with
// patterns that share their slots.
#include "check/pattern_groups.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace syllabra {
namespace {

TEST(PatternGroups, FindsTheFirstRuleOfEachPatternAsRulesComeAndGo) {
  std::mt19937 random(7);
  std::deque<KeptRule> rules;
  for (std::size_t i = 0; i < 12000; ++i) {
    KeptRule& rule = rules.emplace_back();
    rule.line = i + 1;
    // Up to 6,000 patterns, so that the table grows beyond its first size.
    rule.outcome.compiled = "P" + std::to_string(random() % 6000) + "eX;";
  }
  PatternGroups groups;
  std::map<std::string, std::set<std::size_t>> model;  // pattern: lines
  std::vector<bool> held(rules.size(), false);
  for (int step = 0; step < 60000; ++step) {
    const std::size_t i = random() % rules.size();
    KeptRule& rule = rules[i];
    const std::string pattern(rule.outcome.pattern());
    if (held[i]) {
      groups.Remove(rule);
      model[pattern].erase(rule.line);
    } else {
      groups.Add(rule);
      model[pattern].insert(rule.line);
    }
    held[i] = !held[i];
    // Every held rule of a few patterns asks for its first.
    for (int probe = 0; probe < 3; ++probe) {
      const std::size_t j = random() % rules.size();
      if (!held[j]) continue;
      const std::set<std::size_t>& lines = model[std::string(rules[j].outcome.pattern())];
      ASSERT_EQ(groups.FirstOf(rules[j]).line, *lines.begin()) << "step " << step;
    }
  }
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (!held[i]) continue;
    const std::set<std::size_t>& lines = model[std::string(rules[i].outcome.pattern())];
    ASSERT_EQ(groups.FirstOf(rules[i]).line, *lines.begin());
  }
}

}  // namespace
}  // namespace syllabra
