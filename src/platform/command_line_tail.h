#ifndef COMPILE_PLATFORM_COMMAND_LINE_TAIL_H_
#define COMPILE_PLATFORM_COMMAND_LINE_TAIL_H_

#include <string_view>

namespace syllabra {

// What follows the program name on a command line that the system hands over
// whole, as Windows does. The program name is read as the C runtime reads
// it: it ends at the first blank or tab outside double quotes. The tail begins
// right there, blanks included, and is otherwise exactly as typed.
std::wstring_view TailAfterProgramName(std::wstring_view command_line);

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_COMMAND_LINE_TAIL_H_
