#include "errors/fatal_error.h"

#include "errors/error_numbers.h"

namespace syllabra {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The text shown after ": " for each error number that has one.
std::string_view ReportText(int number) {
  switch (number) {
    case kExceptionLimitExceeded:
      return "Exception limit exceeded.";
    case kFileNotFound:
    case kPathNotFound:
      return "Source file not found.";
    case kBadFileName:
      return "Bad source or object file name.";
    case kDeviceUnavailable:
      return "Disk device unavailable.";
    case kDiskFull:
      return "Disk full.";
    case kDriveNotReady:
      return "Disk drive not ready.";
    case kBadMedia:
      return "Bad disk media.";
    case kAccessDenied:
      return "Could not create object file.";
    default:
      return {};
  }
}

}  // namespace

void RaiseError(int number) { throw FatalError(number); }

std::string_view OutOfMemoryReport() {
  static_assert(kOutOfMemory == 8);
  return "\r\n\a ** Fatal error 8: ";
}

void RaiseUserError(std::string_view message) {
  throw FatalError(kUserError, std::string(message));
}

std::string FatalErrorReport(const FatalError& error) {
  std::string report;
  report += kLineEnd;
  report += '\a';
  report += " ** Fatal error ";
  report += std::to_string(error.number());
  report += ": ";
  if (error.number() == kUserError) {
    report += error.message();
    report += kLineEnd;
    report += kLineEnd;
    report += "Type COMPILE /? or COMPILE /H for help";
    report += kLineEnd;
    return report;
  }
  const std::string_view text = ReportText(error.number());
  if (!text.empty()) {
    report += text;
    report += kLineEnd;
  }
  return report;
}

}  // namespace syllabra
