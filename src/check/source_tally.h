#ifndef COMPILE_CHECK_SOURCE_TALLY_H_
#define COMPILE_CHECK_SOURCE_TALLY_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "check/finding_list.h"
#include "check/kept_rule.h"
#include "check/load_tally.h"
#include "check/pattern_groups.h"

namespace syllabra {

// The check of one source from what is kept of its lines and rules: a
// pass over the lines as the loader reads them, then over the rules as the
// compile run compiles them, each limit, syntax error and repeated pattern
// given to `findings` where the run would meet it. Only figures are
// worked out here; every rule was compiled on its own beforehand.
class SourceTally {
 public:
  // `used` bytes of a store of `capacity` are in use before the load.
  SourceTally(FindingList& findings, std::size_t used, std::size_t capacity);

  // Line `number`, `length` bytes long as the loader measures it, read as
  // `text`; `rule` is what is kept of it when it is a rule.
  void Line(std::size_t number, std::size_t length, std::string_view text, const KeptRule* rule) {
    const std::optional<int> limit = load_.Line(length, rule != nullptr);
    if (number == 1) findings_.ByteOrderMark(text);
    if (limit) load_limit_ = {*limit, number, text.size()};
    if (rule != nullptr) rules_.push_back(rule);
  }

  // Room for the rules of `count` lines.
  void ExpectLines(std::size_t count) { rules_.reserve(count); }

  // After the last line: the rules compiled as the run compiles them, in
  // the table up to the first limit and alone after it.
  void CompileRules(PatternGroups& groups);

  const std::vector<const KeptRule*>& rules() const { return rules_; }
  // The bytes of the store in use once the rules were compiled.
  std::size_t store_used() const { return used_; }
  // The "Total RAM used" of the rules that compiled.
  int ram_used() const { return ram_used_; }

 private:
  // A limit the load reached, and where: one at most.
  struct LoadLimit {
    int error;
    std::size_t line;
    std::size_t size;  // of the line as read
  };
  void TellLoadLimit();

  FindingList& findings_;
  std::optional<LoadLimit> load_limit_;
  LoadTally load_;
  std::vector<const KeptRule*> rules_;
  std::size_t used_ = 0;
  int ram_used_ = 0;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_SOURCE_TALLY_H_
