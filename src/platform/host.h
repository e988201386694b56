#ifndef COMPILE_PLATFORM_HOST_H_
#define COMPILE_PLATFORM_HOST_H_

#include <memory>

#include "platform/platform.h"

namespace syllabra {

// The real host: the process's arguments, standard input and output, the
// controlling terminal and the file system. Create one per process; it
// installs the handlers that tidy up when the process is interrupted.
std::unique_ptr<Platform> MakeHostPlatform(int argc, char** argv);

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_HOST_H_
