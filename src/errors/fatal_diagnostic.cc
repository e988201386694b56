#include "errors/fatal_diagnostic.h"

#include <string_view>

#include "errors/error_numbers.h"
#include "text/limits.h"

namespace syllabra {
namespace {

// The input file, the source or a listed object, is only ever opened, read
// and closed; the object file written only ever created, written, flushed
// and put in place.
std::string HostFailureMessage(const HostFailure& failure, InputFileKind input) {
  struct Wording {
    HostOperation operation;
    std::string_view before_path;
    std::string_view after_path;
    bool of_input = false;  // the file named is the input, of `input`'s kind
  };
  static constexpr Wording kWordings[] = {
      {HostOperation::kOpen, "cannot open", "", true},
      {HostOperation::kRead, "cannot read", "", true},
      {HostOperation::kClose, "cannot close", "", true},
      {HostOperation::kCreate, "cannot create object file", ""},
      {HostOperation::kWrite, "cannot write object file", ""},
      {HostOperation::kFlush, "cannot write object file", " to disk"},
      {HostOperation::kRename, "cannot put object file", " in place"},
  };
  std::string message;
  if (failure.path.empty()) {
    message = OperationWords(failure.operation);
  } else {
    Wording wording{failure.operation, OperationWords(failure.operation), ""};
    for (const Wording& known : kWordings) {
      if (known.operation == failure.operation) wording = known;
    }
    message = wording.before_path;
    if (wording.of_input) {
      message += input == InputFileKind::kSource   ? " source file"
                 : input == InputFileKind::kObject ? " object file"
                                                   : " file of expectations";
    }
    message += " '";
    message += failure.path;
    message += "'";
    message += wording.after_path;
  }
  message += ": ";
  message += failure.words;
  return message;
}

}  // namespace

std::string_view OutOfMemoryDiagnostic() { return "compile: error: out of memory\n"; }

std::string LimitMessage(int number, const SourcePlace& place) {
  switch (number) {
    case kExceptionLimitExceeded:
      return "more than " + MostRulesWords() + " rules";
    case kOutOfTextStore:
      if (place.line == 0) {
        return "the arguments and file names no longer fit in the synthesizer's text store of " +
               TextStoreWords();
      }
      if (place.file == kCommandLineFile) {
        return "the rule no longer fits in the synthesizer's text store of " + TextStoreWords();
      }
      return "the rules no longer fit in the synthesizer's text store of " + TextStoreWords();
    default:
      return "fatal error " + std::to_string(number);
  }
}

std::string FatalErrorMessage(const FatalError& error, const SourcePlace& place,
                              InputFileKind input) {
  switch (error.kind()) {
    case ErrorKind::kLimit:
      return LimitMessage(error.number(), place);
    case ErrorKind::kHostFailure:
      return HostFailureMessage(error.host_failure(), input);
    case ErrorKind::kUserError:
      return error.diagnostic().empty() ? error.message() : error.diagnostic();
  }
  return {};
}

std::string FatalErrorDiagnostic(const FatalError& error, const SourcePlace& place,
                                 DiagnosticStyle style, InputFileKind input) {
  const bool at_a_line = error.kind() == ErrorKind::kLimit && place.line != 0;
  const std::string where =
      at_a_line ? DiagnosticPlace(place.file, place.line) : std::string(kProgramName);
  return DiagnosticLine(where, Severity::kError, FatalErrorMessage(error, place, input), style);
}

}  // namespace syllabra
