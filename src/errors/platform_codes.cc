/*
 * Turns a DOS-style failure code into a FatalError, or throws one. Two switches over the same
 * seven codes supply the error number and the words; PlatformFailure joins both with the code,
 * operation and path, and RaisePlatformFailure throws the result.
 */
#include "errors/platform_codes.h"

#include <utility>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {

int ErrorNumberForPlatformCode(int code) {
  // A code given a case here needs one in PlatformCodeWords too, or its message falls back to the
  // bare number.
  switch (code) {
    case kCodeInvalidFunction:
      return kBadFileMode;
    case kCodeFileNotFound:
      return kFileNotFound;
    case kCodePathNotFound:
      return kPathNotFound;
    case kCodeTooManyOpenFiles:
      return kTooManyFiles;
    case kCodeAccessDenied:
      return kAccessDenied;
    case kCodeInvalidHandle:
      return kBadHandle;
    case kCodeInvalidDrive:
      return kDeviceUnavailable;
    default:
      return code;
  }
}

std::string PlatformCodeWords(int code) {
  switch (code) {
    case kCodeInvalidFunction:
      return "Invalid function";
    case kCodeFileNotFound:
      return "File not found";
    case kCodePathNotFound:
      return "Path not found";
    case kCodeTooManyOpenFiles:
      return "Too many open files";
    case kCodeAccessDenied:
      return "Access denied";
    case kCodeInvalidHandle:
      return "Invalid handle";
    case kCodeInvalidDrive:
      return "Invalid drive";
    // The number stays visible for a code without a case: 32 gives "DOS error 32".
    default:
      return "DOS error " + std::to_string(code);
  }
}

FatalError PlatformFailure(int code, HostOperation operation, std::string path) {
  // Every DOS code is its own counterpart: a code without an entry above is
  // the error number that has its text.
  return {ErrorNumberForPlatformCode(code),
          {code, true, operation, std::move(path), PlatformCodeWords(code)}};
}

void RaisePlatformFailure(int code, HostOperation operation, std::string path) {
  throw PlatformFailure(code, operation, std::move(path));
}

}  // namespace syllabra
