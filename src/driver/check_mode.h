#ifndef COMPILE_DRIVER_CHECK_MODE_H_
#define COMPILE_DRIVER_CHECK_MODE_H_

#include "platform/platform.h"

namespace syllabra {

// Checks every source named after "--check", one argument each, as a
// compile run of it alone would load and compile it, but reporting every
// problem of every rule on standard error instead of stopping at the first.
// Prints no banner, asks nothing, writes no file. Returns the exit status.
int RunCheckMode(Platform& platform);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_CHECK_MODE_H_
