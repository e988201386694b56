#ifndef COMPILE_CHECK_PATTERN_GROUPS_H_
#define COMPILE_CHECK_PATTERN_GROUPS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
  bool empty() const { return one_ == nullptr; }
  const KeptRule& first() { return first_ != nullptr ? *first_ : FindFirst(); }

 private:
  const KeptRule& FindFirst();

  // Most patterns stand in one rule: it is held here, without a list.
  const KeptRule* one_ = nullptr;
  std::vector<const KeptRule*> more_;
  const KeptRule* first_ = nullptr;  // nothing while it is to be found again
};

// The compiled rules of a source by pattern part, kept as rules come and
// go, so that a changed line costs the look-up of its own pattern and no
// more. The check asks once for every rule of a source, so a look-up is a
// probe of an open-addressed table of a power of two slots, and a group
// once made is used again: no allocation for most rules. The rules must
// stay where they are while they are held.
class PatternGroups {
 public:
  PatternGroups();

  // `rule`, which compiled, joins the group of its pattern part.
  void Add(KeptRule& rule);
  // `rule` leaves its group, if it is in one.
  void Remove(KeptRule& rule);

  // The first rule by line of the group of `rule`, which is in one.
  const KeptRule& FirstOf(const KeptRule& rule) { return groups_[rule.group].members.first(); }

 private:
  struct Group {
    std::string pattern;
    PatternGroup members;
  };
  // A slot: its group's number plus one, 0 for none, and the pattern's
  // hash, so that moving it asks for no hash again.
  struct Slot {
    std::uint32_t group = 0;
    std::uint32_t hash = 0;
  };

  static std::uint32_t HashOf(std::string_view pattern);
  // The slot of `pattern`, or the empty slot where it would go.
  std::size_t SlotOf(std::string_view pattern, std::uint32_t hash) const;
  void Grow();

  std::vector<Group> groups_;
  std::vector<std::uint32_t> unused_;  // groups that no rule is in
  std::vector<Slot> slots_;
  std::size_t held_ = 0;  // slots in use
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_PATTERN_GROUPS_H_
