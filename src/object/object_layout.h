#ifndef COMPILE_OBJECT_OBJECT_LAYOUT_H_
#define COMPILE_OBJECT_OBJECT_LAYOUT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "object/file_kinds.h"
#include "source/exception_table.h"

namespace syllabra {

// The whole object file for the compiled rules of `table`. The "18G"
// command that turns on foreign characters is written in autoload layouts
// only.
std::string ObjectFileBytes(const ExceptionTable& table, ObjectLayout layout,
                            bool foreign_characters);

// "plain", "chained", "autoload" or "chained and autoload".
std::string_view LayoutName(ObjectLayout layout);

// --- Reading an object file back.

// One record: a compiled rule and the CR that ends it.
struct ObjectRecord {
  std::size_t offset = 0;  // of its first byte in the file
  std::string_view bytes;  // without the CR
  bool ended = true;       // false when the bytes ran out before a CR
};

// A place where the framing is not what the writer writes.
struct ObjectProblem {
  std::size_t offset = 0;
  std::string text;
};

// An object file as its framing shows it.
struct ObjectContents {
  ObjectLayout layout;
  bool end_seen = false;        // the bytes reach the end of the file
  bool foreign_record = false;  // the "18G" command stands after the header
  std::size_t foreign_record_offset = 0;
  std::vector<ObjectRecord> records;
  std::vector<ObjectProblem> problems;
  // Bytes after the framing's last piece, which belong to nothing, and the
  // problem that names them.
  std::size_t trailing_offset = 0;
  std::string_view trailing;
  std::string trailing_problem;
};

// Whether a record's bytes are a rule that the reader may take as one.
using RuleTest = std::function<bool(std::string_view)>;

// Reads the framing and the records of `bytes`, the start of an object file
// or, with `end_seen`, all of it. The framing is taken at both ends the way
// the writer puts it, so every file the writer makes reads back to its
// layout and rules. Where the proper end is missing, an end mark (or
// unload command) at the start of a record that `is_rule` rejects is taken
// as the end, and what follows it as trailing bytes.
ObjectContents ReadObjectBytes(std::string_view bytes, bool end_seen, const RuleTest& is_rule);

}  // namespace syllabra

#endif  // COMPILE_OBJECT_OBJECT_LAYOUT_H_
