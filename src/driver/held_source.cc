/*
 * Gathers a whole source in memory, from an open file or from standard input, under one size
 * limit. Both entry points hand a reading function to the same loop and differ in how a failed
 * read is told.
 */
#include "driver/held_source.h"

#include <span>
#include <string>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

// Reads through `read` until it gives 0, into a text of at most
// kLargestHeldSource bytes.
template <typename Read>
std::string HoldAll(const std::string& name, Read read) {
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t got = 0; (got = read(std::span<char>(buffer))) != 0;) {
    // Compared with the room left, which cannot wrap, as the text never grows past the limit;
    // exactly 4 MiB still passes.
    if (got > kLargestHeldSource - bytes.size()) {
      RaiseHostFailure(
          kAccessDenied,
          HostFailure::Refusal(HostOperation::kRead, name,
                               "it holds more than " + std::to_string(kLargestHeldSource >> 20) +
                                   " MiB, more than any source in use"));
    }
    bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace

std::string HoldSource(InputFile& file, const std::string& name) {
  return HoldAll(name, [&](std::span<char> buffer) { return file.Read(buffer); });
}

std::string HoldInput(Console& console, const std::string& name) {
  return HoldAll(name, [&](std::span<char> buffer) {
    try {
      return console.ReadInput(buffer);
    } catch (const FatalError& error) {
      // Other kinds of error pass unchanged; a host failure keeps its number but is told under
      // this source's name.
      if (error.kind() != ErrorKind::kHostFailure) throw;
      HostFailure failure = error.host_failure();
      failure.operation = HostOperation::kRead;
      failure.path = name;
      RaiseHostFailure(error.number(), std::move(failure));
    }
  });
}

}  // namespace syllabra
