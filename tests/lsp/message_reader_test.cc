/*
 * Feeds byte streams to the reader and checks the statuses and messages it cuts out of them. A
 * source built over a string hands out bounded pieces, and ReadAll collects every result until the
 * end of the stream. Broken messages are mostly followed by a good one, which shows that the
 * reader finds the next header again. The last test watches the source itself, to see when the
 * reader asks for more.
 */
#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace syllabra::lsp {
namespace {

using Status = MessageReader::Status;
using Json = nlohmann::json;

// A status, and for a message the message as compact JSON.
struct Read {
  Status status;
  std::string message;

  friend bool operator==(const Read&, const Read&) = default;
  // Lets a failed comparison show the status number and the JSON instead of raw bytes.
  friend void PrintTo(const Read& read, std::ostream* out) {
    *out << static_cast<int>(read.status) << " " << read.message;
  }
};

// The source keeps references to `stream` and `position`, so both must outlive it; the caller can
// read from `position` how much has been handed over.
MessageReader::ByteSource SourceOf(const std::string& stream, std::size_t& position,
                                   std::size_t chunk) {
  return [&stream, &position, chunk](std::span<char> buffer) {
    // The smallest of three bounds: room in the buffer, the chunk size and what remains. At the
    // end of the stream the count is 0.
    const std::size_t count = std::min({buffer.size(), chunk, stream.size() - position});
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    position += count;
    return count;
  };
}

// Every message of `stream`, handed over `chunk` bytes at a time.
std::vector<Read> ReadAll(const std::string& stream, std::size_t chunk, std::size_t limit = 100) {
  std::size_t position = 0;
  MessageReader reader(SourceOf(stream, position, chunk), limit);
  std::vector<Read> reads;
  for (;;) {
    Json message;
    const Status status = reader.Next(message);
    // The only way out of the loop, so a reader that reported a fault without moving on would
    // never finish.
    if (status == Status::kEnd) return reads;
    // For a fault the text stays empty, so rows compare only its status.
    reads.push_back({status, status == Status::kMessage ? message.dump() : ""});
  }
}

// The length is given apart from the body so that a row can state a false one.
std::string Framed(std::size_t length, const std::string& body) {
  return "Content-Length: " + std::to_string(length) + "\r\n\r\n" + body;
}

// Framed with its true length.
std::string Framed(const std::string& body) { return Framed(body.size(), body); }

const std::string kNext = Framed("{}");

TEST(MessageReader, CutsTheStreamIntoMessagesAndGoesOnPastBrokenOnes) {
  struct Row {
    const char* name;
    std::string stream;
    std::vector<Read> reads;
  };
  const Read next{Status::kMessage, "{}"};
  // The limit is 100, so a length of 101 is too large even with its whole body present. In "a
  // length longer than the body", 40 would take in the 2 bytes of the body and all 23 of the next
  // message, yet that message must still come out. In "a length shorter than the body", the 3
  // bytes taken are an unfinished object, and the rest is skipped up to the next header.
  const Row rows[] = {
      {"two messages", kNext + Framed("[1]"), {next, {Status::kMessage, "[1]"}}},
      {"other headers and any case", "content-type: x\r\nCONTENT-LENGTH:  2 \r\n\r\n{}", {next}},
      {"blanks after the value", Framed("{} \r\n"), {next}},
      {"a number alone", Framed("12"), {{Status::kMessage, "12"}}},
      {"no length, then a message",
       "Content-Type: x\r\n\r\n{\"a\":1}" + kNext,
       {{Status::kMalformed, ""}, next}},
      {"a length that is no number",
       "Content-Length: 2x\r\n\r\nzz" + kNext,
       {{Status::kMalformed, ""}, next}},
      {"a length over the limit is refused and its body read past",
       Framed(101, std::string(101, 'x')) + kNext,
       {{Status::kTooLarge, ""}, next}},
      {"the largest length of all",
       Framed(18446744073709551615U, "{}") + kNext,
       {{Status::kTooLarge, ""}, next}},
      {"a length past the range of a size",
       "Content-Length: 99999999999999999999999\r\n\r\n{}" + kNext,
       {{Status::kTooLarge, ""}, next}},
      {"a header line without end",
       "Content-Length: 2\r\n" + std::string(5000, 'h'),
       {{Status::kMalformed, ""}}},
      {"the stream ends inside a body", Framed(9, "{}"), {}},
      {"a body that is no JSON", Framed("{bad}") + kNext, {{Status::kNotJson, ""}, next}},
      {"an empty body", Framed("") + kNext, {{Status::kNotJson, ""}, next}},
      {"brackets that do not pair", Framed("{\"a\":[1}") + kNext, {{Status::kNotJson, ""}, next}},
      {"a length longer than the body takes no message with it",
       Framed(40, "{}") + kNext,
       {{Status::kNotJson, ""}, next}},
      {"a length shorter than the body",
       Framed(3, "{\"a\":1}") + kNext,
       {{Status::kNotJson, ""}, next}},
      {"a long body that lies is read past to the next header, however far",
       Framed(3, "[1," + std::string(5000, 'x')) + kNext,
       {{Status::kNotJson, ""}, next}},
      {"half a surrogate pair is the replacement character",
       Framed(R"({"a":"\ud800x\udc00"})"),
       {{Status::kMessage, "{\"a\":\"\xEF\xBF\xBDx\xEF\xBF\xBD\"}"}}},
      {"a whole pair stays, and so does an escaped backslash",
       Framed(R"({"a":"\ud83d\ude00","b":"\\"})"),
       {{Status::kMessage, "{\"a\":\"\xF0\x9F\x98\x80\",\"b\":\"\\\\\"}"}}},
  };
  for (const Row& row : rows) {
    // Single bytes split every header and body, 7 puts the breaks at odd places, and the last size
    // exceeds every stream here, so only the reader's buffer bounds a piece.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(row.name) + ", chunks of " + std::to_string(chunk));
      EXPECT_EQ(ReadAll(row.stream, chunk), row.reads);
    }
  }
}

// A client that sent too long a length waits for an answer: the fault is
// told from what has come, without asking the stream for more.
TEST(MessageReader, TellsABodyThatIsNoValueBeforeTheLengthIsReached) {
  // The value is complete after "{}", so the "x" already proves the fault with 997 of the 1000
  // bytes still to come. The reader's limit of 2000 keeps the length itself from being refused.
  const std::string stream = Framed(1000, "{}x");
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{1} << 20}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    std::size_t position = 0;
    bool read_past = false;
    MessageReader reader(
        [&, source = SourceOf(stream, position, chunk)](std::span<char> buffer) {
          // Tested before the source moves `position`: a call made once everything has been handed
          // over is a request for more, which on a live connection would wait.
          read_past = read_past || position == stream.size();
          return source(buffer);
        },
        2000);
    Json message;
    EXPECT_EQ(reader.Next(message), Status::kNotJson);
    EXPECT_FALSE(read_past);
  }
}

}  // namespace
}  // namespace syllabra::lsp
