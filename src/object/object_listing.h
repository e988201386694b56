#ifndef COMPILE_OBJECT_OBJECT_LISTING_H_
#define COMPILE_OBJECT_OBJECT_LISTING_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/list_rule.h"
#include "object/object_layout.h"
#include "text/limits.h"

namespace syllabra {

// The command that compiles a listing back into its object file.
struct RebuildCommand {
  std::string source;  // the name the listing is to be saved under
  std::string object;
  ObjectLayout layout;
  // The listed file's own name, its last path component: the command is
  // run beside it, where that file stands.
  std::string listed;

  // With both options there is no room for the object name among the three
  // arguments: compile asks for it, and Enter takes its default name.
  bool AsksForObject() const { return layout.chain_mode && layout.autoload_mode; }
  // The arguments after the command name.
  std::vector<std::string> Arguments() const;
  // "compile medical.exc medical.exs /A".
  std::string Text() const;
};

// The last component of a path, after its last "/" or "\\".
std::string_view BaseName(std::string_view name);

// The rebuild command for the object file `name`: its last path component,
// and beside it the source of the same name with the extension ".exc".
RebuildCommand RebuildCommandFor(std::string_view name, ObjectLayout layout);

// A place where the file is not what compile writes.
struct ListingProblem {
  std::size_t offset = 0;
  std::string text;
};

// An object file written back as a source text.
struct ObjectListing {
  std::string header;  // the ";" lines, CR LF after each
  std::string body;    // one rule a line, and each record that is no rule as hex comments
  std::vector<ListingProblem> problems;  // in file order
  RebuildCommand rebuild;
  std::size_t rule_count = 0;
};

// The most bytes the lister takes from one file: twice the text store, far
// more than any object file that compile writes, since its rules live in
// the store.
inline constexpr std::size_t kLargestListedFile = 2 * kTextStoreBytes;

// Whether `bytes`, the start of a file, read as the text of a source and
// not as an object file: lines of text ending in CR LF, LF or CR, no byte
// of the object framing, no record a compiled rule, and a line that is a
// comment or holds an "=".
bool IsSourceText(std::string_view bytes);

// Lists `bytes`, the object file `name` or, without `end_seen`, its start.
ObjectListing ListObjectFile(std::string_view name, std::string_view bytes, bool end_seen,
                             ListingStyle style);

}  // namespace syllabra

#endif  // COMPILE_OBJECT_OBJECT_LISTING_H_
