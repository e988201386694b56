#ifndef COMPILE_DRIVER_HELD_SOURCE_H_
#define COMPILE_DRIVER_HELD_SOURCE_H_

#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/files.h"

namespace syllabra {

// The most bytes of a source that a mode holds whole, to format or fix it or
// because it comes from standard input: a source in use is a few tens of
// KiB, and a compile run, which reads a source line by line, has no such
// limit.
inline constexpr std::size_t kLargestHeldSource = std::size_t{4} << 20;

// All that `file`, the source `name`, holds from where it stands. Raises
// the error of a failed read, and error 75 for a source of more than
// kLargestHeldSource bytes, having read no more than that.
std::string HoldSource(InputFile& file, const std::string& name);

// All of standard input, the source `name`, in the same way; a failed read
// is told as one of that source.
std::string HoldInput(Console& console, const std::string& name);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_HELD_SOURCE_H_
