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

// Reads and takes apart the version that `argument` names: at most
// kLargestVersion bytes of it, a file cut there being a problem of the
// version. Raises the error of a failure to open, read or close it.
Version ReadVersionArgument(Platform& platform, const VersionArgument& argument);

// The bytes of the file, or of standard input for "-": at most
// kLargestVersion of them, and whether they were all. Raises as above.
std::string ReadVersionBytes(Platform& platform, const std::string& name, bool& end_seen);

// How a failure to read `name` is worded: as an object file's where the
// name ends in an object file's extension, else as a source's.
InputFileKind KindOfInput(const std::string& name);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_VERSION_INPUT_H_
