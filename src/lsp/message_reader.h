#ifndef COMPILE_LSP_MESSAGE_READER_H_
#define COMPILE_LSP_MESSAGE_READER_H_

#include <array>
#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>

namespace syllabra::lsp {

// Cuts a stream of bytes into the messages of the base protocol: header
// lines ended by CR LF, a blank line, then a body of Content-Length bytes
// that holds one JSON value.
class MessageReader {
 public:
  // Reads up to `buffer.size()` bytes; 0 at the end of the stream.
  using ByteSource = std::function<std::size_t(std::span<char>)>;

  // A Content-Length over `most_body_bytes` is refused before any byte of
  // its body is read.
  MessageReader(ByteSource source, std::size_t most_body_bytes);

  // After each status but kMessage and kEnd, what follows is read past up
  // to the next Content-Length header, in any case of its letters.
  enum class Status {
    kMessage,    // `message` holds the next message
    kEnd,        // the stream ended
    kMalformed,  // headers without a valid Content-Length
    kNotJson,    // the body is not one JSON value: told at the first byte
                 // that shows it, so that a length that lies does not
                 // take the next message with it
    kTooLarge,   // a length over the limit, refused unread
  };

  Status Next(nlohmann::json& message);

 private:
  // The next header line without its line end; false at the end of the
  // stream. `too_long` is set for a line over the longest kept.
  bool ReadLine(std::string& line, bool& too_long);
  // Reads up to and past the next Content-Length header's name; false at
  // the end of the stream.
  bool SkipToLengthHeader();
  Status ReadBody(std::size_t length, nlohmann::json& message);
  // `body_` parsed into `message`; false when it is no JSON.
  bool Parse(nlohmann::json& message);
  int NextByte();
  bool Refill();

  ByteSource source_;
  std::size_t most_body_bytes_;
  bool resyncing_ = false;
  std::string body_;  // kept, so that its room serves the next message
  std::array<char, 1 << 16> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

// Writes each escape of a lone UTF-16 surrogate in the strings of the JSON
// text `json` as "\uFFFD", the replacement character, as the protocol's
// JSON allows: an editor's text may hold half a pair, which a strict
// parser refuses. Returns whether it wrote any.
bool ReplaceLoneSurrogates(std::string& json);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_MESSAGE_READER_H_
