/*
 * Checks when OutputBuffer passes bytes to its sink: at once when written through, or on a flush
 * or a full buffer when held back. RecordingSink stands at the far end, keeps what arrives and can
 * fail a chosen attempt, which shows that a failure is remembered and raised again.
 */
#include "platform/output_buffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/raised_error.h"

namespace syllabra {
namespace {

// Records the writes that reach the sink; the one numbered `failing` fails.
struct RecordingSink {
  std::vector<std::string> writes;
  // The largest value, which no attempt reaches, so by default none fails.
  std::size_t failing = static_cast<std::size_t>(-1);
  // Counts failed attempts too, which `writes` leaves out.
  int attempts = 0;

  OutputBuffer::Sink sink() {
    // Holds a pointer to this object, so the sink has to outlive the buffer; the tests declare it
    // first for that.
    return [this](std::string_view bytes) -> std::optional<FatalError> {
      // Compared before the increment, so the first attempt is number 0.
      if (static_cast<std::size_t>(attempts++) == failing) return FatalError(61);
      writes.emplace_back(bytes);
      return std::nullopt;
    };
  }
};

TEST(OutputBuffer, OnATerminalEachWriteGoesOutAtOnce) {
  RecordingSink sink;
  OutputBuffer output(OutputHolding::kWrittenThrough, sink.sink());
  output.Write("    50% complete.");
  output.Write("   100% complete.");
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"    50% complete.", "   100% complete."}));
}

TEST(OutputBuffer, ElsewhereTheBytesWaitForAFlushOrAFullBuffer) {
  RecordingSink sink;
  OutputBuffer output(OutputHolding::kHeldBack, sink.sink());
  output.Write("a");
  output.Write("b");
  EXPECT_TRUE(sink.writes.empty());
  output.Flush();
  EXPECT_EQ(sink.writes, std::vector<std::string>{"ab"});
  output.Flush();
  EXPECT_EQ(sink.writes.size(), 1u) << "nothing held, nothing written";
  // 65536 bytes in one write, with no flush after it.
  output.Write(std::string(1 << 16, 'x'));
  EXPECT_EQ(sink.writes.size(), 2u) << "a full buffer goes out by itself";
}

TEST(OutputBuffer, AFailedWriteFailsEveryLaterOneWithoutTryingAgain) {
  for (const OutputHolding holding : {OutputHolding::kWrittenThrough, OutputHolding::kHeldBack}) {
    SCOPED_TRACE(holding == OutputHolding::kHeldBack ? "held back" : "written through");
    RecordingSink sink;
    sink.failing = 0;
    OutputBuffer output(holding, sink.sink());
    // Written through, the error comes from Write; held back, only from Flush. Both calls stand in
    // one step so that either way gives 61.
    EXPECT_EQ(RaisedErrorNumber([&] {
                output.Write("report");
                output.Flush();
              }),
              61);
    EXPECT_EQ(RaisedErrorNumber([&] { output.Write("more"); }), 61);
    EXPECT_EQ(RaisedErrorNumber([&] { output.Flush(); }), 61);
    EXPECT_EQ(sink.attempts, 1);
  }
}

}  // namespace
}  // namespace syllabra
