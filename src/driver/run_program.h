#ifndef COMPILE_DRIVER_RUN_PROGRAM_H_
#define COMPILE_DRIVER_RUN_PROGRAM_H_

#include "base/text_store.h"
#include "platform/platform.h"

namespace syllabra {

// One whole run of the program on `platform`: a mode of its own where the
// first argument chooses one, else the compiler's file or immediate mode.
// Every error of the run ends here with its report. Returns the exit status.
int RunProgram(Platform& platform);

// The same with the run's texts charged to `store`, which must be new: a
// store larger than the synthesizer's measures what the run needs.
int RunProgram(Platform& platform, TextStore& store);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_RUN_PROGRAM_H_
