#ifndef COMPILE_DRIVER_SERVER_MODE_H_
#define COMPILE_DRIVER_SERVER_MODE_H_

#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// Serves the Language Server Protocol on standard input and output until
// the client ends it. Returns 0 after a shutdown, 1 without one or when
// standard input or output failed, which only standard error is told: the
// protocol's stream takes no report.
int RunServerMode(Platform& platform, const ModeFlags& flags);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_SERVER_MODE_H_
