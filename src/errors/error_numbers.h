#ifndef COMPILE_ERRORS_ERROR_NUMBERS_H_
#define COMPILE_ERRORS_ERROR_NUMBERS_H_

namespace syllabra {

// The error numbers the program raises itself; platform failures add their
// own numbers through the platform code tables.
// Memory ran out (the DOS "insufficient memory" code); its report has no text.
inline constexpr int kOutOfMemory = 8;
inline constexpr int kExceptionLimitExceeded = 9;
inline constexpr int kOutOfTextStore = 14;
inline constexpr int kBadHandle = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kDriveNotReady = 71;
inline constexpr int kBadMedia = 72;
inline constexpr int kAccessDenied = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kUserError = 127;

}  // namespace syllabra

#endif  // COMPILE_ERRORS_ERROR_NUMBERS_H_
