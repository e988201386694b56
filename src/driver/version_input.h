#ifndef COMPILE_DRIVER_VERSION_INPUT_H_
#define COMPILE_DRIVER_VERSION_INPUT_H_

#include <string>

#include "compare/table_version.h"
#include "errors/fatal_diagnostic.h"
#include "platform/platform.h"

namespace syllabra {

// A file named on the command line to be compared or tested, "-" being
// standard input, shown in diagnostics as `shown`.
struct VersionArgument {
  std::string name;
  std::string shown;
};

// The bytes of the file that `argument` names, held whole as a source is.
// Raises the error of a failure to open, read or close it, and that of a
// file larger than any source in use.
std::string ReadVersionBytes(Platform& platform, const VersionArgument& argument);

// The version those bytes are.
Version ReadVersionArgument(Platform& platform, const VersionArgument& argument);

// How a failure to read `name` is worded: as an object file's where the
// name ends in an object file's extension, else as a source's.
InputFileKind KindOfInput(const std::string& name);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_VERSION_INPUT_H_
