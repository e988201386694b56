#include "platform/keyboard_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/raised_error.h"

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

// Bytes without end, as /dev/zero gives them; counts what was taken.
class EndlessBytes : public KeyboardBytes {
 public:
  std::size_t ReadSome(std::span<char> buffer) override {
    std::fill(buffer.begin(), buffer.end(), '\0');
    taken_ += buffer.size();
    return buffer.size();
  }
  std::size_t taken() const { return taken_; }

 private:
  std::size_t taken_ = 0;
};

constexpr std::size_t kRoomy = 32766;  // the longest text an empty store holds

struct KeyboardCase {
  std::string typed;
  std::vector<std::string> answers;
};

TEST(KeyboardLineReader, CutsTypedBytesIntoWholeAnswers) {
  const std::string long_line(20000, 'x');
  const KeyboardCase cases[] = {
      {"medical\n", {"medical", ""}},
      {"medical\r\nout\r\n", {"medical", "out", ""}},
      {"\n\n", {"", "", ""}},
      {"  \n", {"  "}},              // blanks are an answer, not trimmed
      {"Med Ical\n", {"Med Ical"}},  // case and inner blanks as typed
      {"last", {"last", ""}},        // the end of input ends the answer
      {"", {"", ""}},                // and then gives empty answers
      {"a\rb\n", {"a\rb"}},          // only a CR right before the LF goes
      {long_line + "\nnext\n", {long_line, "next"}},
      {std::string(200, 'x') + "\r\n", {std::string(200, 'x')}},
  };
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    for (const KeyboardCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "chunk " << chunk << ", typed " << c.typed.substr(0, 20));
      ChunkedBytes bytes(c.typed, chunk);
      KeyboardLineReader reader(bytes);
      for (const std::string& answer : c.answers) EXPECT_EQ(reader.ReadLine(kRoomy), answer);
    }
  }
}

TEST(KeyboardLineReader, AnAnswerLongerThanTheLimitRaisesError14) {
  struct LimitCase {
    std::string typed;
    int error;  // 0 when the answer fits
  };
  const LimitCase cases[] = {
      {std::string(10, 'x') + "\n", 0},
      {std::string(10, 'x') + "\r\n", 0},  // the CR is no character of it
      {std::string(10, 'x'), 0},
      {std::string(11, 'x') + "\n", 14},
      {std::string(11, 'x'), 14},
      {std::string(10, 'x') + "\r\r\n", 14},
      {std::string(5000, 'x') + "\n", 14},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.typed.size());
    ChunkedBytes bytes(c.typed, 3);
    KeyboardLineReader reader(bytes);
    EXPECT_EQ(RaisedErrorNumber([&] { reader.ReadLine(10); }), c.error);
  }
}

TEST(KeyboardLineReader, AnEndlessLineIsReadOnlyUpToTheLimit) {
  EndlessBytes bytes;
  KeyboardLineReader reader(bytes);
  EXPECT_EQ(RaisedErrorNumber([&] { reader.ReadLine(kRoomy); }), 14);
  EXPECT_LE(bytes.taken(), kRoomy + 1024);
}

}  // namespace
}  // namespace syllabra
