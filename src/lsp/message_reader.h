#ifndef COMPILE_LSP_MESSAGE_READER_H_
#define COMPILE_LSP_MESSAGE_READER_H_

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace syllabra::lsp {

// Cuts a stream of bytes into the messages of the base protocol: header
// lines ended by CR LF, a blank line, then a body of Content-Length bytes.
class MessageReader {
 public:
  // Reads up to `buffer.size()` bytes; 0 at the end of the stream.
  using ByteSource = std::function<std::size_t(std::span<char>)>;

  // A body longer than `most_body_bytes` is read past, never held.
  MessageReader(ByteSource source, std::size_t most_body_bytes);

  enum class Status {
    kMessage,    // `body` holds the next message
    kEnd,        // the stream ended
    kMalformed,  // headers without a valid Content-Length: what follows is
                 // read past up to the next Content-Length header
    kTooLarge,   // a body over the limit was read past
  };

  Status Next(std::string& body);

 private:
  // The next header line without its line end; false at the end of the
  // stream. `too_long` is set for a line over the longest kept.
  bool ReadLine(std::string& line, bool& too_long);
  int NextByte();

  ByteSource source_;
  std::size_t most_body_bytes_;
  bool resyncing_ = false;
  std::array<char, 1 << 16> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_MESSAGE_READER_H_
