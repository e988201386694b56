#ifndef COMPILE_CHECK_PATTERN_GROUPS_H_
#define COMPILE_CHECK_PATTERN_GROUPS_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/kept_rule.h"

namespace syllabra {

// The rules that compile to one pattern part, and the first of them by
// line, found again only once a rule joins or leaves: lines that move
// keep their order.
class PatternGroup {
 public:
  void Join(const KeptRule& rule);
  void Leave(const KeptRule& rule);
  bool empty() const { return members_.empty(); }
  const KeptRule& first() { return first_ != nullptr ? *first_ : FindFirst(); }

 private:
  const KeptRule& FindFirst();

  std::vector<const KeptRule*> members_;
  const KeptRule* first_ = nullptr;  // nothing while it is to be found again
};

// The compiled rules of a source by pattern part, kept as rules come and
// go, so that a changed line costs the look-up of its own pattern and no
// more. The rules must stay where they are while they are held.
class PatternGroups {
 public:
  // `rule`, which compiled, joins the group of its pattern part.
  void Add(KeptRule& rule);
  // `rule` leaves its group, if it is in one.
  void Remove(KeptRule& rule);

  // The first rule by line of the group of `rule`, which is in one.
  static const KeptRule& FirstOf(const KeptRule& rule) { return rule.group->first(); }

 private:
  // Looked up by a view of the pattern: a text is made only for a pattern
  // not seen before.
  struct PatternHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view pattern) const {
      return std::hash<std::string_view>{}(pattern);
    }
  };
  std::unordered_map<std::string, PatternGroup, PatternHash, std::equal_to<>> groups_;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_PATTERN_GROUPS_H_
