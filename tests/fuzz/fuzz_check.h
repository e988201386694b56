#ifndef COMPILE_TESTS_FUZZ_FUZZ_CHECK_H_
#define COMPILE_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Ends the process at a broken invariant, so that libFuzzer records the
// input as a crash and the corpus replay in the test suite fails.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)

#endif  // COMPILE_TESTS_FUZZ_FUZZ_CHECK_H_
