#ifndef COMPILE_ERRORS_FATAL_ERROR_H_
#define COMPILE_ERRORS_FATAL_ERROR_H_

#include <string>
#include <string_view>

namespace syllabra {

// An error that ends the run. Deliberately not derived from std::exception,
// so that only the program's one catch point can take it.
class FatalError {
 public:
  explicit FatalError(int number, std::string message = {})
      : number_(number), message_(std::move(message)) {}

  int number() const { return number_; }
  // The text shown with the program's own error 127; empty otherwise.
  const std::string& message() const { return message_; }

 private:
  int number_;
  std::string message_;
};

// Abandons the operation in progress and every caller up to the catch point.
[[noreturn]] void RaiseError(int number);

// Raises the program's own error 127 with the text its report shows.
[[noreturn]] void RaiseUserError(std::string_view message);

// The exact bytes of the fatal error report for `error`.
std::string FatalErrorReport(const FatalError& error);

// The report of error 8, memory run out: the same bytes as FatalErrorReport
// gives for it, kept ready, since making them could need memory.
std::string_view OutOfMemoryReport();

}  // namespace syllabra

#endif  // COMPILE_ERRORS_FATAL_ERROR_H_
