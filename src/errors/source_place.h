#ifndef COMPILE_ERRORS_SOURCE_PLACE_H_
#define COMPILE_ERRORS_SOURCE_PLACE_H_

#include <cstddef>
#include <string>

namespace syllabra {

// Where in a source a run stands: the file as opened and its physical line,
// counted from 1. Line 0 means nowhere in a source.
struct SourcePlace {
  std::string file;
  std::size_t line = 0;
};

// The file name of a rule given on the command line, which stands on line 1.
inline constexpr char kCommandLineFile[] = "<command line>";

}  // namespace syllabra

#endif  // COMPILE_ERRORS_SOURCE_PLACE_H_
