#ifndef COMPILE_OBJECT_FILE_KINDS_H_
#define COMPILE_OBJECT_FILE_KINDS_H_

#include <string_view>

#include "text/upper_case.h"

namespace syllabra {

// Which framing the object file gets; the two options combine.
struct ObjectLayout {
  bool chain_mode = false;     // option C: no end mark, so files can follow
  bool autoload_mode = false;  // option A: header and load/unload commands
};

// The default extensions: a source's, and an object file's for no option,
// for option C and for option A.
inline constexpr std::string_view kSourceExtension = ".EXC";
inline constexpr std::string_view kPlainExtension = ".EXS";
inline constexpr std::string_view kChainedExtension = ".EXH";
inline constexpr std::string_view kAutoloadExtension = ".EXA";

// Whether `name` ends in ".EXC", in any case of its letters: the name of a
// source, which no object file may take.
inline bool HasSourceExtension(std::string_view name) {
  if (name.size() < kSourceExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kSourceExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (UpperCase(end[i]) != kSourceExtension[i]) return false;
  }
  return true;
}

}  // namespace syllabra

#endif  // COMPILE_OBJECT_FILE_KINDS_H_
