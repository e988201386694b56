#ifndef COMPILE_OBJECT_WRITE_OBJECT_FILE_H_
#define COMPILE_OBJECT_WRITE_OBJECT_FILE_H_

#include <optional>
#include <string>

#include "platform/files.h"

namespace syllabra {

// Puts `bytes` in place as the object file `object_name`, whole or not at
// all (see ReplaceFile). The object is never written over a source: raises
// error 75 when the file it would replace is the source `source` itself,
// or has a name ending in ".EXC" (the object name, a link's text on the
// way, or another entry of its folder that is the same file: a hard link
// or a bind mount). Raises error 61 when the disk is full, and the errors
// of the file operations.
void WriteObjectFile(Files& files, const std::string& object_name,
                     const std::optional<FileIdentity>& source, const std::string& bytes);

}  // namespace syllabra

#endif  // COMPILE_OBJECT_WRITE_OBJECT_FILE_H_
