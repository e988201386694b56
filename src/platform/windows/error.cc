/*
 * Maps Windows error codes to the program's own error numbers and builds the FatalError that
 * carries both. WindowsError asks DosNumberForWindowsError for the number and whether it has a
 * counterpart, then adds the operation, path and words its caller supplies.
 */
#include "platform/windows/error.h"

#include <utility>

#include "errors/error_numbers.h"
#include "errors/platform_codes.h"

namespace syllabra {
namespace {

// The Windows codes with a DOS counterpart beyond the DOS table itself, by
// number, so that the table builds and is tested on any host.
constexpr unsigned long kErrorNotReady = 21;
constexpr unsigned long kErrorCrc = 23;
constexpr unsigned long kErrorHandleDiskFull = 39;
constexpr unsigned long kErrorDiskFull = 112;
constexpr unsigned long kErrorInvalidName = 123;
constexpr unsigned long kErrorFilenameExcedRange = 206;

}  // namespace

DosNumber DosNumberForWindowsError(unsigned long code) {
  switch (code) {
    case kCodeInvalidFunction:
    case kCodeFileNotFound:
    case kCodePathNotFound:
    case kCodeTooManyOpenFiles:
    case kCodeAccessDenied:
    case kCodeInvalidHandle:
    case kCodeInvalidDrive:
      return {ErrorNumberForPlatformCode(static_cast<int>(code)), true};
    // Two codes share one number: 39 and 112 both give kDiskFull, the latter also being what
    // WriteAll returns for a write that stores nothing.
    case kErrorHandleDiskFull:
    case kErrorDiskFull:
      return {kDiskFull, true};
    case kErrorNotReady:
      return {kDriveNotReady, true};
    case kErrorCrc:
      return {kBadMedia, true};
    case kErrorInvalidName:
    case kErrorFilenameExcedRange:
      return {kBadFileName, true};
    default:
      // A code outside the table keeps its own value, so 32 gives {32, false}.
      return {static_cast<int>(code), false};
  }
}

FatalError WindowsError(unsigned long code, HostOperation operation, std::string path,
                        std::string words) {
  const DosNumber dos = DosNumberForWindowsError(code);
  return {
      dos.number,
      {static_cast<int>(code), dos.has_counterpart, operation, std::move(path), std::move(words)}};
}

}  // namespace syllabra
