#ifndef COMPILE_CHECK_FIRST_RULES_H_
#define COMPILE_CHECK_FIRST_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace syllabra {

// The first rule of each compiled pattern part of a source, found by hash.
// The check asks once for every rule of a table each time an editor's text
// changes, so a look-up is an open-addressed probe in a power-of-two table:
// no division and no allocation per rule. The texts it is given must stay
// where they are for as long as it is used.
class FirstRules {
 public:
  struct Rule {
    std::size_t index;  // of the rule in the source
    std::string_view pattern;
    std::string_view pronunciation;
  };

  // Makes room for `count` rules, forgetting any held.
  void Reset(std::size_t count);

  // The first rule held with the pattern part of `rule`; when there is
  // none, `rule` is held as that first one and nothing is given. At most
  // the `count` rules of Reset.
  const Rule* FindOrAdd(const Rule& rule);

 private:
  std::vector<Rule> rules_;
  // An index into `rules_` plus one; 0 is an empty slot.
  std::vector<std::uint32_t> slots_;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_FIRST_RULES_H_
