#ifndef COMPILE_DRIVER_RUN_PROGRAM_H_
#define COMPILE_DRIVER_RUN_PROGRAM_H_

#include "platform/platform.h"

namespace syllabra {

// One whole run of the compiler on `platform`: the banner, then immediate
// mode when the command tail holds a "(", else file mode. Every error of
// the run ends here with its report. Returns the exit status.
int RunProgram(Platform& platform);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_RUN_PROGRAM_H_
