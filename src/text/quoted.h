#ifndef COMPILE_TEXT_QUOTED_H_
#define COMPILE_TEXT_QUOTED_H_

#include <string>
#include <string_view>

namespace syllabra {

// `text` between two `mark`s, as messages quote a name ('x') or a rule's
// characters ("TA").
inline std::string Quoted(std::string_view text, char mark = '\'') {
  // Built in steps: g++ 12 at -O3 misreads "'" + text as an overlapping copy.
  std::string quoted(1, mark);
  quoted += text;
  quoted += mark;
  return quoted;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_QUOTED_H_
