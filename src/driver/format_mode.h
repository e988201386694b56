#ifndef COMPILE_DRIVER_FORMAT_MODE_H_
#define COMPILE_DRIVER_FORMAT_MODE_H_

#include <string>
#include <string_view>

#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// compile --format [--check] [--diff] [-U N] [--stdin-filename NAME] FILE...
// Rewrites each source in its canonical form, after proving that the new
// text compiles to the same bytes; "-" reads standard input and writes the
// result to standard output. Returns the exit status.
int RunFormatMode(Platform& platform, const ModeFlags& flags);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FORMAT_MODE_H_
