#ifndef COMPILE_DRIVER_COMMAND_HINTS_H_
#define COMPILE_DRIVER_COMMAND_HINTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/name_lookup.h"

namespace syllabra {

// Hints for the mistakes that are common on the command line. They are
// notes on standard error; standard output never shows them.

// The mode that `argument`, written with one dash, most likely means:
// "--check" for "-check" (any case); empty when it means none.
std::string ModeMeant(std::string_view argument);

// The note for a source that was not found under the name `argument`, as
// given: the mode it may mean, or that a rule needs its "(" to be compiled
// in immediate mode; empty when there is nothing to say.
std::string MissingSourceNote(std::string_view argument);

// The warning for a third argument that is no option, which a run ignores.
std::string IgnoredArgumentMessage(std::string_view argument);

// The warning for a name that stands for several files differing only in
// case, naming the one `taken` ("read", "replaced") and the others; empty
// for fewer than two matches.
std::string CaseAmbiguityMessage(std::string_view what, std::string_view name,
                                 const std::vector<NameLookup::Match>& matches,
                                 std::string_view taken);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_COMMAND_HINTS_H_
