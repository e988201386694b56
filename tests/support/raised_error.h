#ifndef COMPILE_TESTS_SUPPORT_RAISED_ERROR_H_
#define COMPILE_TESTS_SUPPORT_RAISED_ERROR_H_

#include <functional>

#include "errors/fatal_error.h"

namespace syllabra {

// The number of the fatal error that `action` raises, or 0 when it raises none.
inline int RaisedErrorNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error.number();
  }
  return 0;
}

}  // namespace syllabra

#endif  // COMPILE_TESTS_SUPPORT_RAISED_ERROR_H_
