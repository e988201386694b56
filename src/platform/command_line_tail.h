#ifndef COMPILE_PLATFORM_COMMAND_LINE_TAIL_H_
#define COMPILE_PLATFORM_COMMAND_LINE_TAIL_H_

#include <string>
#include <string_view>
#include <vector>

namespace syllabra {

// What follows the program name on a command line that the system hands over
// whole, as Windows does. The program name is read as the C runtime reads
// it: it ends at the first blank or tab outside double quotes. The tail begins
// right there, blanks included, and is otherwise exactly as typed.
std::wstring_view TailAfterProgramName(std::wstring_view command_line);

// Splits a command tail into arguments as the C runtime of Windows does:
// blanks and tabs separate arguments outside double quotes; 2n backslashes
// before a quote give n backslashes and the quote opens or closes a quoted
// part; 2n + 1 backslashes before a quote give n backslashes and a quote;
// two quotes inside a quoted part give one quote; other backslashes stay.
std::vector<std::wstring> SplitWindowsArguments(std::wstring_view tail);

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_COMMAND_LINE_TAIL_H_
