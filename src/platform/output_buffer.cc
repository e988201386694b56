#include "platform/output_buffer.h"

#include <utility>

#include "errors/fatal_error.h"

namespace syllabra {

OutputBuffer::OutputBuffer(OutputHolding holding, Sink sink)
    : write_through_(holding == OutputHolding::kWrittenThrough), sink_(std::move(sink)) {
  if (!write_through_) held_.reserve(kLimit);
}

void OutputBuffer::Write(std::string_view bytes) {
  if (failure_) throw FatalError(*failure_);
  if (write_through_) {
    Send(bytes);
    return;
  }
  // Bytes that would fill the buffer on their own go out as they stand,
  // after what is held: copied in, they would only be sent at once.
  if (bytes.size() >= kLimit) {
    Flush();
    Send(bytes);
    return;
  }
  held_ += bytes;
  if (held_.size() >= kLimit) Flush();
}

void OutputBuffer::Flush() {
  if (failure_) throw FatalError(*failure_);
  // Sent from where it stands and cleared, not moved out: the buffer keeps
  // its room, so that a report written after memory ran out needs none.
  Send(held_);
  held_.clear();
}

void OutputBuffer::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  failure_ = sink_(bytes);
  if (failure_) throw FatalError(*failure_);
}

}  // namespace syllabra
