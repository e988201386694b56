#ifndef COMPILE_DRIVER_LIST_MODE_H_
#define COMPILE_DRIVER_LIST_MODE_H_

#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// Lists object files: writes each object file of `flags` back as a source
// text on standard output, and every place where a file is not what compile writes
// on standard error, with the byte offset. Prints no banner, asks nothing,
// writes no file. A source given by mistake is reported as one, not listed.
// Gives 0 when every file lists with an exact round trip, 1 when one does
// not or is a source, 2 when one cannot be read (the others are listed).
// Raises the error of a failed write to standard output.
int RunListMode(Platform& platform, const ModeFlags& flags);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_LIST_MODE_H_
