#ifndef COMPILE_PLATFORM_HOST_H_
#define COMPILE_PLATFORM_HOST_H_

#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace syllabra {

// The real host: the process's arguments, standard input and output, the
// controlling terminal and the file system. Create one per process; it
// installs the handlers that tidy up when the process is interrupted.
std::unique_ptr<Platform> MakeHostPlatform(int argc, char** argv);

// Writes `report` to standard output and `diagnostic` to standard error as
// they stand, for a run that failed before its platform could be made (out
// of memory at the start).
void WriteStartFailure(std::string_view report, std::string_view diagnostic);

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_HOST_H_
