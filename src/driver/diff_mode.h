#ifndef COMPILE_DRIVER_DIFF_MODE_H_
#define COMPILE_DRIVER_DIFF_MODE_H_

#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// Compares two versions of a table named after "--diff", each a source or
// an object file of any layout, rule by rule: writes every change on
// standard output, one a line, or as one JSON or SARIF document, and what
// keeps a version from being compared on standard error. With
// "--git-driver" it takes the seven arguments git hands a diff driver
// instead, and ends with status 0 once it has reported. Prints no banner,
// asks nothing, writes no file. Returns the exit status.
int RunDiffMode(Platform& platform, const ModeFlags& flags);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_DIFF_MODE_H_
