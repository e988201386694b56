#ifndef COMPILE_PLATFORM_OUTPUT_BUFFER_H_
#define COMPILE_PLATFORM_OUTPUT_BUFFER_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "errors/fatal_error.h"

namespace syllabra {

// Standard output as every host writes it: held back when it is not a
// terminal, so that a pipe or a log file receives it in a few writes, and
// passed on at once on a terminal, one write a call, so that the progress
// line moves. Once a write has failed, every later one fails the same way
// without being tried again.
// Whether standard output's bytes are held back or go out with each write.
enum class OutputHolding { kHeldBack, kWrittenThrough };

class OutputBuffer {
 public:
  // Writes all of its bytes; gives nothing, or the error of the failure.
  using Sink = std::function<std::optional<FatalError>(std::string_view)>;

  OutputBuffer(OutputHolding holding, Sink sink);

  // Raise the error of a failed write, also of bytes held back earlier.
  void Write(std::string_view bytes);
  void Flush();

 private:
  static constexpr std::size_t kLimit = std::size_t{1} << 16;

  void Send(std::string_view bytes);

  const bool write_through_;
  Sink sink_;
  std::string held_;
  std::optional<FatalError> failure_;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_OUTPUT_BUFFER_H_
