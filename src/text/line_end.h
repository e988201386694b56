#ifndef COMPILE_TEXT_LINE_END_H_
#define COMPILE_TEXT_LINE_END_H_

#include <string_view>

namespace syllabra {

// The line end of everything the program writes in the synthesizer's
// manner: its reports, listings and help, CR LF as DOS has it.
inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace syllabra

#endif  // COMPILE_TEXT_LINE_END_H_
