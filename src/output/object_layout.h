#ifndef COMPILE_OUTPUT_OBJECT_LAYOUT_H_
#define COMPILE_OUTPUT_OBJECT_LAYOUT_H_

#include <string>

#include "output/exception_table.h"

namespace syllabra {

// Which framing the object file gets; the two options combine.
struct ObjectLayout {
  bool chain_mode = false;     // option C: no end mark, so files can follow
  bool autoload_mode = false;  // option A: header and load/unload commands
};

// The whole object file for the compiled rules of `table`. The "18G"
// command that turns on foreign characters is written in autoload layouts
// only.
std::string ObjectFileBytes(const ExceptionTable& table, ObjectLayout layout,
                            bool foreign_characters);

}  // namespace syllabra

#endif  // COMPILE_OUTPUT_OBJECT_LAYOUT_H_
