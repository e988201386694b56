#ifndef COMPILE_DRIVER_CHECK_MODE_H_
#define COMPILE_DRIVER_CHECK_MODE_H_

#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// Checks every source of `flags`, one argument each, as a compile run of it
// alone would load and compile it, but reporting every problem of every
// rule on standard error instead of stopping at the first. Prints no
// banner, asks nothing, writes no file but the fixes of --fix. Returns the
// exit status.
int RunCheckMode(Platform& platform, const ModeFlags& flags);

// What the check finds in `text` as the source `name` (an editor's unsaved
// document), every warning given.
CheckedSource CheckText(Platform& platform, const std::string& name, std::string_view text);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_CHECK_MODE_H_
