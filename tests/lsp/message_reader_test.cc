/*
 * Feeds byte streams held in memory to a MessageReader and compares the sequence of results with
 * the expected one. Each stream is replayed in several chunk sizes, since the results must not
 * depend on how the bytes arrive. A broken message must yield one error and leave the reader able
 * to deliver the next.
 */
#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace syllabra::lsp {
namespace {

using Status = MessageReader::Status;

struct Read {
  Status status;
  std::string body;

  // Lets EXPECT_EQ compare whole vectors of results.
  friend bool operator==(const Read&, const Read&) = default;
};

// Every message of `stream`, handed over `chunk` bytes at a time.
std::vector<Read> ReadAll(const std::string& stream, std::size_t chunk, std::size_t limit = 100) {
  std::size_t position = 0;
  MessageReader reader(
      [&](std::span<char> buffer) {
        // Once the stream is used up this is 0, which tells the reader that no more bytes will
        // come.
        const std::size_t count = std::min({buffer.size(), chunk, stream.size() - position});
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
        position += count;
        return count;
      },
      limit);
  std::vector<Read> reads;
  for (;;) {
    std::string body;
    const Status status = reader.Next(body);
    if (status == Status::kEnd) return reads;
    // The body counts only for a message, so whatever an error leaves in it is dropped.
    reads.push_back({status, status == Status::kMessage ? body : ""});
  }
}

TEST(MessageReader, CutsTheStreamIntoMessagesAndGoesOnPastBrokenOnes) {
  struct Row {
    const char* name;
    std::string stream;
    std::vector<Read> reads;
  };
  // After a bad header the next one is found even in mid-line, as in "zzContent-Length: 2". The
  // body of 101 bytes is one over ReadAll's default limit of 100.
  const Row rows[] = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
       {{Status::kMessage, "{}"}, {Status::kMessage, "[1]"}}},
      {"other headers and any case",
       "content-type: x\r\nCONTENT-LENGTH:  2 \r\n\r\n{}",
       {{Status::kMessage, "{}"}}},
      {"no length, then a message",
       "Content-Type: x\r\n\r\n{\"a\":1}Content-Length: 2\r\n\r\n{}",
       {{Status::kMalformed, ""}, {Status::kMessage, "{}"}}},
      {"a length that is no number",
       "Content-Length: 2x\r\n\r\nzzContent-Length: 2\r\n\r\n{}",
       {{Status::kMalformed, ""}, {Status::kMessage, "{}"}}},
      {"a body over the limit is read past",
       "Content-Length: 101\r\n\r\n" + std::string(101, 'x') + "Content-Length: 2\r\n\r\n{}",
       {{Status::kTooLarge, ""}, {Status::kMessage, "{}"}}},
      {"a header line without end",
       "Content-Length: 2\r\n" + std::string(5000, 'h'),
       {{Status::kMalformed, ""}}},
      {"the stream ends inside a body", "Content-Length: 9\r\n\r\n{}", {}},
  };
  for (const Row& row : rows) {
    // Single bytes split every CR LF; the largest chunk offers as much as the reader's buffer
    // takes.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(row.name) + ", chunks of " + std::to_string(chunk));
      EXPECT_EQ(ReadAll(row.stream, chunk), row.reads);
    }
  }
}

}  // namespace
}  // namespace syllabra::lsp
