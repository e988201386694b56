#ifndef COMPILE_DRIVER_ECHOED_LINES_H_
#define COMPILE_DRIVER_ECHOED_LINES_H_

#include <string>
#include <string_view>

#include "platform/console.h"

namespace syllabra {

// Lines of text from files (a listing, a source, a diff, file names) as
// standard output shows them: on a terminal each line's bytes escaped, as
// the reports show names and rules, and its line end, "\r\n" or "\n", kept;
// elsewhere every byte as it is.
std::string EchoedLines(const Console& console, std::string_view text);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_ECHOED_LINES_H_
