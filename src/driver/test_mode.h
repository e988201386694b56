#ifndef COMPILE_DRIVER_TEST_MODE_H_
#define COMPILE_DRIVER_TEST_MODE_H_

#include <string>
#include <string_view>

#include "check/check_source.h"
#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// Holds the sources named after "--test EXPECTATIONS" (or, with none, in
// the expectation file's "; sources:" comment) to the file of
// expectations: that each pattern's rules compile to the expected codes.
// Reports every expectation that fails on standard error, as
// file:line:column with the rule's place, and a summary after any
// diagnostic; or the findings as one JSON or SARIF document on standard
// output. Prints no banner, asks nothing, writes no file. Returns the exit
// status.
int RunTestMode(Platform& platform, const ModeFlags& flags);

// What an editor shows of the expectation file `name` holding `text`: its
// own findings and, when it names its sources, the test's against them,
// each on a line of the file (a source's problems at its "; sources:"
// comment, the places of the sources' rules in the messages).
CheckedSource CheckExpectationText(Platform& platform, const std::string& name,
                                   std::string_view text);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_TEST_MODE_H_
