#ifndef COMPILE_DRIVER_EXIT_STATUS_H_
#define COMPILE_DRIVER_EXIT_STATUS_H_

namespace syllabra {

// What a run tells the shell. Scripts and build tools rely on these.
inline constexpr int kExitSuccess = 0;      // compiled, or the usage text shown
inline constexpr int kExitSyntaxError = 1;  // a rule is malformed
inline constexpr int kExitFatalError = 2;   // a fatal error, or options without a file name

}  // namespace syllabra

#endif  // COMPILE_DRIVER_EXIT_STATUS_H_
