#include "platform/keyboard_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace syllabra {
namespace {

// Hands the bytes over a few at a time, as a pipe may.
class ChunkedBytes : public KeyboardBytes {
 public:
  ChunkedBytes(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    const std::size_t count = std::min({buffer.size(), chunk_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, count, buffer.data());
    position_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

struct KeyboardCase {
  std::string typed;
  std::vector<std::string> answers;
};

TEST(KeyboardLineReader, CutsTypedBytesIntoAnswers) {
  const std::string long_line(200, 'x');
  const KeyboardCase cases[] = {
      {"medical\n", {"medical", ""}},
      {"medical\r\nout\r\n", {"medical", "out", ""}},
      {"\n\n", {"", "", ""}},
      {"  \n", {"  "}},              // blanks are an answer, not trimmed
      {"Med Ical\n", {"Med Ical"}},  // case and inner blanks as typed
      {"last", {"last", ""}},        // the end of input ends the answer
      {"", {"", ""}},                // and then gives empty answers
      {"a\rb\n", {"a\rb"}},          // only a CR right before the LF goes
      {long_line + "\nnext\n", {std::string(127, 'x'), "next"}},
      {std::string(126, 'x') + "\r\n", {std::string(126, 'x')}},
      {std::string(127, 'x') + "\r\n", {std::string(127, 'x')}},
  };
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    for (const KeyboardCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", typed " << c.typed.substr(0, 20));
      ChunkedBytes bytes(c.typed, chunk);
      KeyboardLineReader reader(bytes);
      for (const std::string& answer : c.answers) EXPECT_EQ(reader.ReadLine(), answer);
    }
  }
}

}  // namespace
}  // namespace syllabra
