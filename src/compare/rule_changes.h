#ifndef COMPILE_COMPARE_RULE_CHANGES_H_
#define COMPILE_COMPARE_RULE_CHANGES_H_

#include <string>
#include <string_view>
#include <vector>

#include "compare/table_version.h"

namespace syllabra {

// What differs between two versions of a table.
enum class ChangeKind {
  kLayout,         // two object files of different layouts
  kForeignRecord,  // the "18G" command in one autoload file and not the other
  kRemoved,        // a rule of the old version only
  kAdded,          // a rule of the new version only
  kChanged,        // a rule of both, pronounced otherwise
  kMoved,          // a rule of both, in another order among the rules both share
};

// One change. The rules point into the two versions compared, which must
// outlive it.
struct RuleChange {
  ChangeKind kind = ChangeKind::kAdded;
  const VersionRule* old_rule = nullptr;  // removed, changed, moved
  const VersionRule* new_rule = nullptr;  // added, changed, moved
  // A changed rule whose place among the shared rules changed too.
  bool moved = false;
  // An added or removed rule whose pattern an earlier rule of its own
  // version has: the first of them.
  const VersionRule* same_pattern = nullptr;
  // The framing of each version: a layout's name, or "yes" and "no" for
  // the "18G" command.
  std::string old_framing;
  std::string new_framing;
};

// The layout each version is judged in, and whether it holds the "18G"
// command: an object file's own; a source compared with an object file
// takes the object's layout, with the command where a rule of its own
// turns on foreign characters; two sources, or a source and nothing, have
// no framing.
struct Framing {
  bool known = false;
  ObjectLayout layout;
  bool foreign_record = false;
};
Framing FramingOf(const Version& version, const Version& other);

// Every change from `old_version` to `new_version`, judged by what they
// compile to: two rules are the same rule when their patterns compile
// alike (the k-th of a pattern in one version is the k-th of it in the
// other), and pronounced alike when their pronunciations compile to the
// same codes. Comments, blank lines, spacing and case that compile alike
// are no change. A rule has moved when its order among the rules both
// versions share changed: when it stands outside some longest sequence of
// shared rules that keeps its order in both, so that an insertion or a
// removal moves nothing, and of two rules that swapped places both moved.
// The framing comes first, then the rules in the new version's order, each
// removed rule just after the last rule before it that stays in place.
// Versions with problems are compared as far as they were read.
std::vector<RuleChange> CompareVersions(const Version& old_version, const Version& new_version);

// Where a rule stands, for people: "medical.exc:27" in a source,
// "medical.exs, rule 12" in an object file.
std::string RulePlace(const Version& version, const VersionRule& rule);

// The change as one line of text, without its line end, in the form the
// manual gives:
//   medical.exc:27: removed: (CORPS)=K AO R
//   new.exc:31: changed from medical.exc:32: (NAUSEA)=N AO Z IY AX to N AO SH AX
//   new.exa: layout changed from medical.exs: plain to autoload
std::string ChangeLine(const RuleChange& change, const Version& old_version,
                       const Version& new_version);

// The changes as lines of text, each as ChangeLine gives it, but rules
// moved together (one after another in both versions) on one line, the
// first's: "new.exc:9: moved with the 2 rules after it from old.exc:43:
// ECTOM(Y)=IY".
std::vector<std::string> ChangeLines(const std::vector<RuleChange>& changes,
                                     const Version& old_version, const Version& new_version);

// The stable name of a change's kind: "removed", "changed", "layout", ...
std::string_view ChangeKindName(ChangeKind kind);

}  // namespace syllabra

#endif  // COMPILE_COMPARE_RULE_CHANGES_H_
