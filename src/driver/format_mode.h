#ifndef COMPILE_DRIVER_FORMAT_MODE_H_
#define COMPILE_DRIVER_FORMAT_MODE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace syllabra {

// compile --format [--check | --diff] [--stdin-filename NAME] [--] FILE...
// Rewrites each source in its canonical form, after proving that the new
// text compiles to the same bytes; "-" reads standard input and writes the
// result to standard output. Returns the exit status.
int RunFormatMode(Platform& platform);

// A unified diff of `before` and `after` under the name `name`, empty when
// they are the same.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FORMAT_MODE_H_
