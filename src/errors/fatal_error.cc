/*
 * Throws the errors that end a run and words them for the fatal error report. The Raise functions
 * build a FatalError whose kind is settled at that point; the kind later decides where the
 * sentence takes its text from and how the report is laid out. FatalErrorReport wraps
 * FatalErrorSentence in the bell, stars and line ends, while the out-of-memory report is a literal
 * that has to match what they would build.
 */
#include "errors/fatal_error.h"

#include <utility>

#include "errors/error_numbers.h"
#include "text/line_end.h"

namespace syllabra {
namespace {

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
    // Empty is a valid answer: the sentence then stops after the number, colon and space.
    default:
      return {};
  }
}

// What the report says after the error's number: the user error's message,
// else the number's own text, if any.
std::string_view SentenceText(const FatalError& error) {
  switch (error.kind()) {
    case ErrorKind::kUserError:
      return error.message();
    case ErrorKind::kHostFailure:
      // A host code without a DOS counterpart stands under its own number,
      // which may be one that has a text: the text would name another cause.
      if (!error.host_failure().has_counterpart) return {};
      break;
    case ErrorKind::kLimit:
      break;
  }
  return ReportText(error.number());
}

}  // namespace

FatalError FatalError::UserError(std::string message, std::string diagnostic) {
  // This constructor sets the kind to kLimit, so it must be replaced below; otherwise the message
  // would be ignored and the report would lack its help line.
  FatalError error(kUserError);
  error.kind_ = ErrorKind::kUserError;
  error.message_ = std::move(message);
  error.diagnostic_ = std::move(diagnostic);
  return error;
}

void RaiseError(int number) { throw FatalError(number); }

std::string_view OutOfMemoryReport() {
  // The literal spells out the 8, so the build stops if the constant changes. A text given to
  // number 8 in ReportText would have to be added here too.
  static_assert(kOutOfMemory == 8);
  return "\r\n\a ** Fatal error 8: ";
}

void RaiseHostFailure(int number, HostFailure failure) {
  throw FatalError(number, std::move(failure));
}

void RaiseUserError(std::string_view message, std::string diagnostic) {
  // The view is copied into a string the error owns, since the caller's buffer may be gone once
  // the stack unwinds.
  throw FatalError::UserError(std::string(message), std::move(diagnostic));
}

std::string FatalErrorSentence(const FatalError& error) {
  return "Fatal error " + std::to_string(error.number()) + ": " + std::string(SentenceText(error));
}

std::string FatalErrorReport(const FatalError& error) {
  std::string report;
  report += kLineEnd;
  report += '\a';
  report += " ** ";
  report += FatalErrorSentence(error);
  if (error.kind() == ErrorKind::kUserError) {
    report += kLineEnd;
    report += kLineEnd;
    report += "Type COMPILE /? or COMPILE /H for help";
    report += kLineEnd;
  } else if (!SentenceText(error).empty()) {
    // Only a sentence with a text gets a closing line end; one without leaves the report ending in
    // ": ".
    report += kLineEnd;
  }
  return report;
}

std::string_view OperationWords(HostOperation operation) {
  switch (operation) {
    case HostOperation::kOpen:
      return "opening";
    case HostOperation::kRead:
      return "reading";
    case HostOperation::kClose:
      return "closing";
    case HostOperation::kCreate:
      return "creating";
    case HostOperation::kWrite:
      return "writing";
    case HostOperation::kFlush:
      return "flushing";
    case HostOperation::kRename:
      return "renaming";
    case HostOperation::kLock:
      return "locking";
    case HostOperation::kReadOldContent:
      return "reading the old content of";
    case HostOperation::kLookAt:
      return "looking at";
    case HostOperation::kReadDirectory:
      return "reading the directory";
    case HostOperation::kWriteOutput:
      return "writing to standard output";
    case HostOperation::kReadKeyboard:
      return "reading the keyboard";
  }
  return {};
}

}  // namespace syllabra
