#ifndef COMPILE_ERRORS_FATAL_ERROR_H_
#define COMPILE_ERRORS_FATAL_ERROR_H_

#include <string>
#include <string_view>
#include <utility>

namespace syllabra {

// What ended the run, which decides the report's layout and the diagnostic.
enum class ErrorKind {
  kLimit,        // a limit of the synthesizer: the table (9), the text store (14)
  kHostFailure,  // an operation of the host failed
  kUserError,    // the program's own error 127, with its message
};

// What the program asked of the host when it failed.
enum class HostOperation {
  kOpen,            // opening an input file: a source, or an object to list
  kRead,            // reading it
  kClose,           // closing it
  kCreate,          // making a file to write, or opening one to write in place
  kWrite,           // writing it
  kFlush,           // making sure it is on disk
  kRename,          // putting it in place under its name
  kLock,            // taking its lock
  kReadOldContent,  // reading what a file written in place held before
  kLookAt,          // looking at a name
  kReadDirectory,   // reading a folder's names
  kWriteOutput,     // writing to standard output
  kReadKeyboard,    // reading standard input
};

// The words of `operation` in a report: "opening", "writing to standard
// output", ...
std::string_view OperationWords(HostOperation operation);

// What the host said about a failed operation: with the file, all that a
// report needs to give the failure in the host's own words and code.
struct HostFailure {
  int code = 0;  // the host's own code: errno, GetLastError, or a DOS code
  // Whether the code has a DOS counterpart. A code without one is reported
  // under its own number and without text, whatever that number is.
  bool has_counterpart = true;
  HostOperation operation = HostOperation::kOpen;
  std::string path;   // the file; empty for standard output and the keyboard
  std::string words;  // the host's own words for the code

  // What the program itself refuses to do with `path`, in its own words.
  static HostFailure Refusal(HostOperation operation, std::string path, std::string reason) {
    return {0, true, operation, std::move(path), std::move(reason)};
  }
};

// An error that ends the run. Deliberately not derived from std::exception,
// so that no generic catch swallows it: it is taken only where a mode ends
// its run, or where one records it and goes on.
class FatalError {
 public:
  // A limit, or an error known by its number alone.
  explicit FatalError(int number) : number_(number), kind_(ErrorKind::kLimit) {}
  FatalError(int number, HostFailure failure)
      : number_(number), kind_(ErrorKind::kHostFailure), host_(std::move(failure)) {}
  // The program's own error 127: `message` for the report, `diagnostic` for
  // standard error, naming the argument or prompt at fault.
  static FatalError UserError(std::string message, std::string diagnostic);

  int number() const { return number_; }
  ErrorKind kind() const { return kind_; }
  // The text shown with the program's own error 127; empty otherwise.
  const std::string& message() const { return message_; }
  // The user error's sentence for standard error; empty otherwise.
  const std::string& diagnostic() const { return diagnostic_; }
  // The host's account of a host failure; empty otherwise.
  const HostFailure& host_failure() const { return host_; }

 private:
  int number_;
  ErrorKind kind_;
  std::string message_;
  std::string diagnostic_;
  HostFailure host_;
};

// Abandons the operation in progress and every caller up to where the
// error is taken.
[[noreturn]] void RaiseError(int number);

// Raises a host failure under `number`.
[[noreturn]] void RaiseHostFailure(int number, HostFailure failure);

// Raises the program's own error 127 with the text its report shows and the
// sentence its diagnostic gives.
[[noreturn]] void RaiseUserError(std::string_view message, std::string diagnostic = {});

// The exact bytes of the fatal error report for `error`.
std::string FatalErrorReport(const FatalError& error);

// The sentence of that report, without its bell, stars and line ends:
// "Fatal error 75: Could not create object file.".
std::string FatalErrorSentence(const FatalError& error);

// The report of error 8, memory run out: the same bytes as FatalErrorReport
// gives for it, kept ready, since making them could need memory.
std::string_view OutOfMemoryReport();

}  // namespace syllabra

#endif  // COMPILE_ERRORS_FATAL_ERROR_H_
