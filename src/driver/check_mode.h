#ifndef COMPILE_DRIVER_CHECK_MODE_H_
#define COMPILE_DRIVER_CHECK_MODE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "check/kept_check.h"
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

// The check of the source `name` kept from one change of an editor's
// document to the next, which always equals CheckText of its text; nothing
// where the name leaves the store no room for the table.
std::unique_ptr<KeptCheck> StartKeptCheck(Platform& platform, const std::string& name);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_CHECK_MODE_H_
