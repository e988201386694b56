#ifndef COMPILE_ERRORS_PLATFORM_CODES_H_
#define COMPILE_ERRORS_PLATFORM_CODES_H_

#include <string>
#include <string_view>

#include "errors/fatal_error.h"

namespace syllabra {

// DOS-style platform failure codes, the ones with a meaning of their own.
inline constexpr int kCodeInvalidFunction = 1;
inline constexpr int kCodeFileNotFound = 2;
inline constexpr int kCodePathNotFound = 3;
inline constexpr int kCodeTooManyOpenFiles = 4;
inline constexpr int kCodeAccessDenied = 5;
inline constexpr int kCodeInvalidHandle = 6;
inline constexpr int kCodeInvalidDrive = 15;

// The error number for a DOS-style platform failure code: the codes above
// have numbers of their own, any other code is its own number.
int ErrorNumberForPlatformCode(int code);

// The words DOS gives for a DOS-style platform failure code.
std::string PlatformCodeWords(int code);

// The error for a DOS-style platform failure code, with the operation that
// failed and its file (empty for standard output).
FatalError PlatformFailure(int code, HostOperation operation, std::string path = {});

// Raises the error number for a DOS-style platform failure code, with the
// operation that failed and its file (empty for standard output).
[[noreturn]] void RaisePlatformFailure(int code, HostOperation operation, std::string path = {});

}  // namespace syllabra

#endif  // COMPILE_ERRORS_PLATFORM_CODES_H_
