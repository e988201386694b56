#include "errors/platform_codes.h"

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {

int ErrorNumberForPlatformCode(int code) {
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

void RaisePlatformFailure(int code) { RaiseError(ErrorNumberForPlatformCode(code)); }

}  // namespace syllabra
