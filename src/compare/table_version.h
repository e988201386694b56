#ifndef COMPILE_COMPARE_TABLE_VERSION_H_
#define COMPILE_COMPARE_TABLE_VERSION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "object/file_kinds.h"

namespace syllabra {

// One version of a table of rules, as the compiler sees it: a source, an
// object file of any layout, or nothing at all (a file that is empty, or
// that does not exist on one side of a change).
enum class VersionKind { kEmpty, kSource, kObject };

// One rule of a version, by what it compiles to.
struct VersionRule {
  std::size_t number = 0;  // 1-based among the version's rules
  std::size_t line = 0;    // the physical line of a source's rule; 0 in an object
  std::size_t offset = 0;  // the first byte of an object's record
  std::string compiled;    // the compiled rule, ";" included
  std::string written;     // a source's line as written; an object's rule as listed
  // As the lister writes the compiled rule, else as written.
  std::string readable;
  // The rule turns on foreign characters (a byte above 127 in its pattern).
  bool foreign = false;

  // The compiled pattern part: what makes two rules the same rule. The
  // rule "C;" has no separator mark and stands whole for its pattern.
  std::string_view Pattern() const;
  // The codes of the compiled pronunciation, without the ";".
  std::string_view Codes() const;
  // The two parts of `readable`, on either side of the "=" that ends its
  // pattern (the rule "C" is all pattern).
  std::string_view ReadablePattern() const;
  std::string_view ReadablePronunciation() const;
  // The readable pronunciation, or "nothing" for none: no pronunciation
  // holds a small letter.
  std::string PronunciationShown() const;
};

// A version read whole.
struct Version {
  std::string name;
  VersionKind kind = VersionKind::kEmpty;
  ObjectLayout layout;          // of an object file
  bool foreign_record = false;  // an object file holds the "18G" command
  std::vector<VersionRule> rules;
  // Why the version cannot be compared: a source's rules that do not
  // compile, each at its line; the places where an object file is not what
  // compile writes, with the byte offset in the message and no line.
  std::vector<Finding> problems;

  // Whether a rule turns on foreign characters.
  bool AnyForeign() const;
};

// Reads `bytes`, the whole file `name`, as a source or an object file,
// told apart by their content as the lister tells them; no bytes is the
// empty version. Each rule of a source is compiled on its own, so the
// table's limits play no part.
Version ReadVersion(std::string name, std::string_view bytes);

// Reads `bytes` as a source, whatever they hold.
Version ReadSourceVersion(std::string name, std::string_view bytes);

}  // namespace syllabra

#endif  // COMPILE_COMPARE_TABLE_VERSION_H_
