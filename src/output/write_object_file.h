#ifndef COMPILE_OUTPUT_WRITE_OBJECT_FILE_H_
#define COMPILE_OUTPUT_WRITE_OBJECT_FILE_H_

#include <string>

#include "platform/files.h"

namespace syllabra {

// Puts `bytes` in place as the object file `object_name`, all at once: on
// any failure a file already of that name keeps its old content. Raises
// error 75 when the object name names the source file itself or an
// existing file whose name ends in ".EXC" (either the object name or the
// name of the file it finally stands for), error 61 when the disk is full,
// and the errors of the file operations.
void WriteObjectFile(Files& files, const std::string& object_name, const std::string& source_name,
                     const std::string& bytes);

}  // namespace syllabra

#endif  // COMPILE_OUTPUT_WRITE_OBJECT_FILE_H_
