// A source read and written again on the fake, while another program
// works on it: an editor's save made before each operation of the rewrite
// in turn is never lost, a source deleted or renamed meanwhile is never
// made again, and only a regular file is read to be rewritten.
#include "driver/source_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "errors/fatal_error.h"
#include "errors/platform_codes.h"
#include "platform/fake/platform.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

const std::string kOld = "(a)b=ae\r\n";
const std::string kSaved = "(c)d=ae\r\n";

// The rewrite's new text is made from what it read, so that the outcome
// tells which text it read.
std::string Rewritten(const std::string& read) { return "rewritten " + read; }

struct Outcome {
  int error = 0;
  std::string message;  // the refusal's account, if any
  std::optional<std::string> file;
  std::vector<Operation> operations;
};

// Rewrites "s.exc" on a fake set up by `setup`; `meanwhile` runs before the
// operation with that number, once.
Outcome Rewrite(const std::function<void(FakePlatform&)>& setup,
                std::optional<std::size_t> at = std::nullopt,
                const std::function<void(FakePlatform&)>& meanwhile = {}) {
  FakePlatform fake;
  fake.AddFile("s.exc", kOld);
  setup(fake);
  Outcome outcome;
  fake.SetOperationHook([&](std::size_t number, Operation operation) {
    outcome.operations.push_back(operation);
    if (at && number == *at) meanwhile(fake);
  });
  try {
    SourceRewrite rewrite(fake.files(), "s.exc");
    rewrite.Replace(Rewritten(rewrite.original()));
  } catch (const FatalError& error) {
    outcome.error = error.number();
    if (error.kind() == ErrorKind::kHostFailure) outcome.message = error.host_failure().words;
  }
  outcome.file = fake.file("s.exc");
  return outcome;
}

// The first operation of `kind` from `from` on; the end if there is none.
std::size_t FirstAfter(const std::vector<Operation>& operations, std::size_t from, Operation kind) {
  for (std::size_t n = from; n < operations.size(); ++n) {
    if (operations[n] == kind) return n;
  }
  return operations.size();
}

TEST(SourceRewrite, AnEditorsSaveAtAnyStepIsNeverLost) {
  struct Way {
    const char* name;
    std::function<void(FakePlatform&)> setup;
    // Where the file system gives no exchange, a save made after the last
    // look and before the rename itself is lost: the window the host
    // cannot close. Written in place, one made between the look under the
    // lock and the first write. The window runs from the last read of the
    // file to the first operation of this kind after it.
    std::optional<Operation> window_end;
  };
  const Way ways[] = {
      {"exchanged", [](FakePlatform&) {}, std::nullopt},
      {"renamed where no exchange is made",
       [](FakePlatform& f) { f.FailNext(Operation::kExchange, kCodeInvalidFunction); },
       Operation::kCommit},
      {"written in place", [](FakePlatform& f) { f.AddHardLink("s.exc", "link.exc"); },
       Operation::kWrite},
  };
  const struct Save {
    const char* name;
    std::function<void(FakePlatform&)> save;
  } saves[] = {
      {"by rename", [](FakePlatform& f) { f.AddFile("s.exc", kSaved); }},
      {"by truncating and writing", [](FakePlatform& f) { f.ChangeContent("s.exc", kSaved); }},
  };
  for (const Way& way : ways) {
    const Outcome clean = Rewrite(way.setup);
    ASSERT_EQ(clean.error, 0) << way.name;
    ASSERT_EQ(clean.file, Rewritten(kOld)) << way.name;
    const std::size_t read = FirstAfter(clean.operations, 0, Operation::kRead);
    const std::size_t last_look = static_cast<std::size_t>(
        std::find(clean.operations.rbegin(), clean.operations.rend(), Operation::kRead).base() -
        clean.operations.begin() - 1);
    const std::size_t window_end =
        way.window_end ? FirstAfter(clean.operations, last_look, *way.window_end) : last_look;
    for (const Save& save : saves) {
      for (std::size_t n = 0; n < clean.operations.size(); ++n) {
        SCOPED_TRACE(std::string(way.name) + ", saved " + save.name + " before operation " +
                     std::to_string(n));
        const Outcome run = Rewrite(way.setup, n, save.save);
        if (way.window_end && n >= last_look && n <= window_end) continue;
        if (run.file == Rewritten(kSaved)) {
          EXPECT_LE(n, read) << "the run read the save";
          continue;
        }
        EXPECT_EQ(run.file, kSaved) << "the save is kept";
        if (run.error != 0) {
          EXPECT_EQ(run.error, 75);
          EXPECT_NE(run.message.find("since it was read"), std::string::npos) << run.message;
        }
      }
    }
  }
}

// A save in place before the exchange, and a second one by rename while the
// run puts the file back: the second, newest, is what stays.
TEST(SourceRewrite, ASecondSaveDuringTheSwapBackIsKept) {
  std::size_t exchanges = 0;
  FakePlatform fake;
  fake.AddFile("s.exc", kOld);
  fake.SetOperationHook([&](std::size_t, Operation operation) {
    if (operation != Operation::kExchange) return;
    if (++exchanges == 1) fake.ChangeContent("s.exc", kSaved);
    if (exchanges == 2) fake.AddFile("s.exc", "the newest save");
  });
  SourceRewrite rewrite(fake.files(), "s.exc");
  std::string reason;
  try {
    rewrite.Replace(Rewritten(rewrite.original()));
  } catch (const FatalError& error) {
    reason = error.host_failure().words;
  }
  EXPECT_NE(reason.find("another file took its place meanwhile"), std::string::npos) << reason;
  EXPECT_EQ(fake.file("s.exc"), "the newest save");
  EXPECT_EQ(fake.file_names(), std::vector<std::string>{"s.exc"}) << "nothing else is left";
}

// A source deleted or renamed at any step is never made again under its
// old name.
TEST(SourceRewrite, ASourceGoneMeanwhileIsNeverMadeAgain) {
  const Outcome clean = Rewrite([](FakePlatform&) {});
  const std::size_t replaced = FirstAfter(clean.operations, 0, Operation::kExchange);
  const std::function<void(FakePlatform&)> ways[] = {
      [](FakePlatform& f) { f.Remove("s.exc"); },
      [](FakePlatform& f) { f.Rename("s.exc", "moved.exc"); },
  };
  for (const auto& away : ways) {
    for (std::size_t n = 0; n < clean.operations.size(); ++n) {
      SCOPED_TRACE(n);
      const Outcome run = Rewrite([](FakePlatform&) {}, n, away);
      EXPECT_EQ(run.file, std::nullopt);
      if (n <= replaced) {
        EXPECT_NE(run.error, 0) << "a source gone before its replacement";
      }
    }
  }
}

TEST(SourceRewrite, ReadsOnlyARegularFileThatStillHasAName) {
  FakePlatform device;
  device.AddDevice("dev.exc");
  std::string reason;
  try {
    SourceRewrite rewrite(device.files(), "dev.exc");
  } catch (const FatalError& error) {
    reason = error.host_failure().words;
  }
  EXPECT_NE(reason.find("only a regular file"), std::string::npos) << reason;
  EXPECT_EQ(device.operation_count(Operation::kOpen), 0u) << "refused before it is opened";
  EXPECT_EQ(device.operation_count(Operation::kRead), 0u);

  // Deleted once it was opened, as a file behind /proc/self/fd is.
  const Outcome clean = Rewrite([](FakePlatform&) {});
  const std::size_t opening = FirstAfter(clean.operations, 0, Operation::kOpen);
  const Outcome gone =
      Rewrite([](FakePlatform&) {}, opening + 1, [](FakePlatform& f) { f.Remove("s.exc"); });
  EXPECT_EQ(gone.error, 75);
  EXPECT_EQ(gone.message, "it has been deleted");
  EXPECT_EQ(std::count(gone.operations.begin(), gone.operations.end(), Operation::kRead), 0);
}

// The source is locked before it is read, once: the runs that rewrite it
// follow one another, and one written in place is not locked a second
// time, which would wait for ever on a host.
TEST(SourceRewrite, LocksTheSourceOnceBeforeReadingIt) {
  for (const bool second_link : {false, true}) {
    SCOPED_TRACE(second_link);
    const Outcome run = Rewrite([&](FakePlatform& f) {
      if (second_link) f.AddHardLink("s.exc", "link.exc");
    });
    EXPECT_EQ(run.error, 0);
    EXPECT_EQ(std::count(run.operations.begin(), run.operations.end(), Operation::kLock), 1);
    EXPECT_LT(FirstAfter(run.operations, 0, Operation::kLock),
              FirstAfter(run.operations, 0, Operation::kRead));
  }
}

// Where the host has share modes, another program cannot open the source
// for writing from its read until the replacement begins, and the
// replacement itself, by rename or in place, still writes it.
TEST(SourceRewrite, KeepsOtherWritersOutUntilTheReplacement) {
  const auto writable = [](FakePlatform& fake) {
    std::string_view rest;
    const auto folder = fake.files().OpenStart("s.exc", rest);
    try {
      folder->OpenExisting(rest, EntryKind::kRegular);
      return true;
    } catch (const FatalError&) {
      return false;
    }
  };
  for (const bool second_link : {false, true}) {
    SCOPED_TRACE(second_link);
    FakePlatform fake;
    fake.AddFile("s.exc", kOld);
    if (second_link) fake.AddHardLink("s.exc", "link.exc");
    {
      SourceRewrite rewrite(fake.files(), "s.exc");
      EXPECT_FALSE(writable(fake));
      rewrite.Replace(Rewritten(rewrite.original()));
    }
    EXPECT_EQ(fake.file("s.exc"), Rewritten(kOld));
    EXPECT_TRUE(writable(fake));
  }
}

}  // namespace
}  // namespace syllabra
