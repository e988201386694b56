#ifndef COMPILE_OUTPUT_LOAD_SOURCE_H_
#define COMPILE_OUTPUT_LOAD_SOURCE_H_

#include <optional>
#include <string>

#include "base/text_store.h"
#include "errors/source_place.h"
#include "output/exception_table.h"
#include "platform/files.h"

namespace syllabra {

// Reads the source file `source_name` into `table`: every line that is not
// empty and does not begin with ";" becomes the next rule. Raises error 9
// when a further line follows 2001 rules, error 14 when a line does not fit
// in `store`, and the errors of the file operations. `place`, when given,
// follows the file as opened and the physical line being read, and is left
// with line 0 when the source is loaded. Returns which file the source is.
std::optional<FileIdentity> LoadSource(Files& files, const std::string& source_name,
                                       ExceptionTable& table, TextStore& store,
                                       SourcePlace* place = nullptr);

}  // namespace syllabra

#endif  // COMPILE_OUTPUT_LOAD_SOURCE_H_
