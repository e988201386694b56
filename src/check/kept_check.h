#ifndef COMPILE_CHECK_KEPT_CHECK_H_
#define COMPILE_CHECK_KEPT_CHECK_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "check/check_source.h"
#include "check/kept_rule.h"
#include "check/pattern_groups.h"

namespace syllabra {

// A source checked and kept line by line, as an editor changes it: a
// change compiles the rules of the lines it changes and no other, and the
// check of the whole text is made again from what is kept, by the same
// passes as a check from scratch, which it always equals.
class KeptCheck {
 public:
  // `file` names the source in the findings; what `store` holds is what
  // its run's arguments and names take. Raises error 14, as the run would,
  // where the table's slot list does not fit beside them.
  KeptCheck(std::string file, TextStore& store);

  // Lines [first, first + removed) of the text as it was are now
  // `lines[first]` to `lines[first + added - 1]`. `lines` are the text's
  // lines as the synthesizer's bytes, each without its line end; the last
  // is what follows the last line end, empty when the text ends with one.
  void Replace(std::size_t first, std::size_t removed, const std::vector<std::string>& lines,
               std::size_t added);

  // The text as it stands, checked, every kind of warning given; the
  // findings of the check before, if given, are used again where they
  // stand.
  CheckedSource Check(std::vector<Finding> earlier = {});

 private:
  struct KeptLine {
    std::size_t length = 0;    // as the loader measures it
    std::string text;          // as the loader reads it
    bool ends_source = false;  // a Ctrl-Z stands in it
    std::unique_ptr<KeptRule> rule;
  };
  KeptLine Kept(const std::string& line, std::size_t number);

  std::string file_;
  std::size_t used_;
  std::size_t capacity_;
  WarningSwitches switches_;
  std::vector<KeptLine> lines_;
  PatternGroups groups_;
  std::string buffer_;  // the compile's working text
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_KEPT_CHECK_H_
