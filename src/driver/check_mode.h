#ifndef COMPILE_DRIVER_CHECK_MODE_H_
#define COMPILE_DRIVER_CHECK_MODE_H_

#include "platform/platform.h"

namespace syllabra {

// The exit statuses of a check.
inline constexpr int kCheckClean = 0;        // no errors; warnings may have been given
inline constexpr int kCheckFoundErrors = 1;  // a source has an error
inline constexpr int kCheckUnreadable = 2;   // a source could not be read

// Whether the run is a check: its first argument is exactly "--check".
bool IsCheckMode(Platform& platform);

// Checks every source named after "--check", one argument each, as a
// compile run of it alone would load and compile it, but reporting every
// problem of every rule on standard error instead of stopping at the first.
// Prints no banner, asks nothing, writes no file. Returns the exit status.
int RunCheckMode(Platform& platform);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_CHECK_MODE_H_
