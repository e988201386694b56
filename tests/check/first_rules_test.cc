#include "check/first_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace syllabra {
namespace {

// Against a map over a full table's worth of patterns, many of them given
// again, so that slots collide and probes wrap round the table's end.
TEST(FirstRules, FindsTheFirstRuleOfEachPatternAsAMapDoes) {
  std::vector<std::string> patterns;
  for (int i = 0; i < 2001; ++i) patterns.push_back("(A)N" + std::to_string(i % 700));
  patterns.emplace_back("");
  patterns.emplace_back("");
  FirstRules first_rules;
  for (int round = 0; round < 2; ++round) {  // held rules are forgotten between rounds
    first_rules.Reset(patterns.size());
    std::map<std::string, std::size_t> expected;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      const auto [first, is_new] = expected.try_emplace(patterns[i], i);
      const FirstRules::Rule* found = first_rules.FindOrAdd({i, patterns[i], "AE"});
      ASSERT_EQ(found == nullptr, is_new) << patterns[i];
      if (found != nullptr) {
        EXPECT_EQ(found->index, first->second);
      }
    }
  }
}

}  // namespace
}  // namespace syllabra
