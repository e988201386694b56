// Putting bytes in place under a name, whole or not at all, on the fake:
// by a rename or in place, what a failure leaves, which links are
// followed, and the temporaries that killed runs left.
#include "replace/replace_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "errors/fatal_error.h"
#include "errors/platform_codes.h"
#include "platform/fake/platform.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

int ReplaceError(FakePlatform& fake, const std::string& name) {
  return RaisedErrorNumber([&] { ReplaceFile(fake.files(), name, "new bytes"); });
}

TEST(ReplaceFile, KeepsTheOldFileWhenAnyStepFails) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> fault;
    int number;
  };
  const Case cases[] = {
      {"disk full", [](FakePlatform& f) { f.SetFreeSpace(4); }, 61},
      {"no room at all", [](FakePlatform& f) { f.SetFreeSpace(0); }, 61},
      {"failed create", [](FakePlatform& f) { f.FailNext(Operation::kCreate, 5); }, 75},
      {"failed write", [](FakePlatform& f) { f.FailNext(Operation::kWrite, 72); }, 72},
      {"failed sync", [](FakePlatform& f) { f.FailNext(Operation::kSync, 72); }, 72},
      {"failed exchange", [](FakePlatform& f) { f.FailNext(Operation::kExchange, 6); }, 52},
      {"failed rename where no exchange is made",
       [](FakePlatform& f) {
         f.FailNext(Operation::kExchange, kCodeInvalidFunction);
         f.FailNext(Operation::kCommit, 6);
       },
       52},
      {"read-only file", [](FakePlatform& f) { f.SetReadOnly("out.exs"); }, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.AddFile("out.exs", "old");
    c.fault(fake);
    EXPECT_EQ(ReplaceError(fake, "out.exs"), c.number);
    EXPECT_EQ(fake.file("out.exs"), "old");
    EXPECT_EQ(fake.file_names(), std::vector<std::string>{"out.exs"}) << "no temporary is left";
  }
}

// How the file under the name takes the new content: by a rename,
// or in place, where a rename would change what the user has.
TEST(ReplaceFile, WritesInPlaceWhereARenameWouldChangeTheFile) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> setup;
    bool in_place;
  };
  const Case cases[] = {
      {"its only link", [](FakePlatform&) {}, false},
      {"a second hard link", [](FakePlatform& f) { f.AddHardLink("out.exs", "copy.exs"); }, true},
      {"what a new file cannot take", [](FakePlatform& f) { f.SetKeptOnlyInPlace("out.exs"); },
       true},
      {"a name that cannot be renamed over", [](FakePlatform& f) { f.SetRenameRefused("out.exs"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.AddFile("out.exs", "old and longer");
    c.setup(fake);
    // A new file is written as any; the old one, once locked, only with
    // interrupts held.
    bool held_while_writing = true;
    bool locked = false;
    fake.SetOperationHook([&](std::size_t, Operation operation) {
      locked = locked || operation == Operation::kLock;
      if (operation == Operation::kWrite || operation == Operation::kTruncate ||
          operation == Operation::kSync) {
        held_while_writing = held_while_writing && fake.interrupts_held() == locked;
      }
    });
    EXPECT_EQ(ReplaceError(fake, "out.exs"), 0);
    EXPECT_EQ(fake.file("out.exs"), "new bytes");
    EXPECT_EQ(fake.operation_count(Operation::kLock), c.in_place ? 1u : 0u);
    EXPECT_EQ(fake.operation_count(Operation::kTruncate), c.in_place ? 1u : 0u);
    EXPECT_TRUE(held_while_writing) << "interrupts are held exactly while writing in place";
    for (const std::string& name : fake.file_names()) {
      EXPECT_FALSE(name.starts_with(".compile-")) << "no temporary is left";
    }
    // In place, the only file made is the journal, gone again.
    for (const std::string& name : fake.files_created()) {
      EXPECT_EQ(name.starts_with(".compile-journal-"), c.in_place) << name;
    }
    EXPECT_EQ(fake.files_created().empty(), false);
    EXPECT_EQ(fake.file_names().size(), c.name == std::string("a second hard link") ? 2u : 1u);
  }
}

// Written in place, the file is the old content or the new one, never a
// mix: a failure at any step puts every old byte back.
TEST(ReplaceFile, InPlaceEveryFailurePutsTheWholeOldContentBack) {
  const std::string old_content(5000, 'o');
  for (const Operation operation : {Operation::kLock, Operation::kRead, Operation::kWrite,
                                    Operation::kTruncate, Operation::kSync}) {
    SCOPED_TRACE(static_cast<int>(operation));
    FakePlatform fake;
    fake.AddFile("out.exs", old_content);
    fake.AddHardLink("out.exs", "copy.exs");
    fake.FailNext(operation, 72);
    EXPECT_EQ(ReplaceError(fake, "out.exs"), 72);
    EXPECT_EQ(fake.file("out.exs"), old_content);
    EXPECT_EQ(fake.file("copy.exs"), old_content);
  }
  FakePlatform full;
  full.AddFile("out.exs", "old");
  full.AddHardLink("out.exs", "copy.exs");
  full.SetFreeSpace(5);
  EXPECT_EQ(ReplaceError(full, "out.exs"), 61);
  EXPECT_EQ(full.file("copy.exs"), "old");
}

TEST(ReplaceFile, InPlaceRefusesAFileTooLargeToHoldBack) {
  FakePlatform fake;
  const std::string big((std::size_t{1} << 20) + 1, 'b');
  fake.AddFile("big.exs", big);
  fake.AddHardLink("big.exs", "other.exs");
  EXPECT_EQ(ReplaceError(fake, "big.exs"), 75);
  EXPECT_EQ(fake.file("big.exs"), big);
  EXPECT_EQ(fake.operation_count(Operation::kWrite), 0u);
}

TEST(ReplaceFile, ADeviceIsWrittenAsItStands) {
  FakePlatform fake;
  fake.AddDevice("/dev/null");
  fake.AddSymbolicLink("fd3.exs", "/dev/null");
  EXPECT_EQ(ReplaceError(fake, "/dev/null"), 0);
  EXPECT_EQ(ReplaceError(fake, "fd3.exs"), 0);
  EXPECT_EQ(fake.file("/dev/null"), "new bytesnew bytes");
  EXPECT_TRUE(fake.files_created().empty());
}

// In a shared folder a link is followed only when its owner could have
// written the file anyway: the user running the program or the folder's.
TEST(ReplaceFile, FollowsALinkInASharedFolderOnlyFromATrustedOwner) {
  struct Case {
    const char* name;
    int folder_owner;
    int link_owner;
    bool followed;
  };
  constexpr int kRunner = FakePlatform::kRunner;
  const Case cases[] = {
      {"the runner's link in another's folder", 1, kRunner, true},
      {"the folder owner's link", 1, 1, true},
      {"a third user's link", 1, 2, false},
      {"another's link in the runner's folder", kRunner, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.SetSharedFolder("/tmp", c.folder_owner);
    fake.AddFile("/etc/passwd", "root");
    fake.AddSymbolicLink("/tmp/evil.exs", "/etc/passwd", c.link_owner);
    EXPECT_EQ(ReplaceError(fake, "/tmp/evil.exs"), c.followed ? 0 : 75);
    EXPECT_EQ(fake.file("/etc/passwd"), c.followed ? "new bytes" : "root");
  }
}

// In a shared folder an existing file is written only when it is the
// runner's or the folder owner's, and in place only without another link,
// whatever the system's own protections say.
TEST(ReplaceFile, InASharedFolderWritesOnlyTheRunnersAndTheOwnersFiles) {
  struct Row {
    const char* name;
    std::function<void(FakePlatform&)> setup;
    const char* refusal;  // a part of the reason; null when it is written
  };
  const Row rows[] = {
      {"the runner's file", [](FakePlatform& f) { f.AddFile("/tmp/out.exs", "old"); }, nullptr},
      {"the folder owner's file", [](FakePlatform& f) { f.AddFile("/tmp/out.exs", "old", 1); },
       nullptr},
      {"a third user's file", [](FakePlatform& f) { f.AddFile("/tmp/out.exs", "old", 2); },
       "belongs to another user"},
      {"a third user's FIFO", [](FakePlatform& f) { f.AddDevice("/tmp/out.exs", 2); },
       "belongs to another user"},
      {"the runner's file with a second link",
       [](FakePlatform& f) {
         f.AddFile("/root/precious", "old");
         f.AddHardLink("/root/precious", "/tmp/out.exs");
       },
       "has another link"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    fake.SetSharedFolder("/tmp", 1);
    row.setup(fake);
    std::string reason;
    int error = 0;
    try {
      ReplaceFile(fake.files(), "/tmp/out.exs", "new bytes");
    } catch (const FatalError& failure) {
      error = failure.number();
      reason = failure.host_failure().words;
    }
    if (row.refusal == nullptr) {
      EXPECT_EQ(error, 0) << reason;
      EXPECT_EQ(fake.file("/tmp/out.exs"), "new bytes");
      continue;
    }
    EXPECT_EQ(error, 75);
    EXPECT_NE(reason.find(row.refusal), std::string::npos) << reason;
    EXPECT_NE(reason.find("shared folder '/tmp/'"), std::string::npos) << reason;
    EXPECT_EQ(fake.operation_count(Operation::kWrite), 0u);
  }
}

TEST(ReplaceFile, FollowsALinkThroughAFolderOnTheWay) {
  FakePlatform fake;
  fake.AddFile("/data/dict/out.exs", "old");
  fake.AddSymbolicLink("/work/dict", "/data/dict");
  EXPECT_EQ(ReplaceError(fake, "/work/dict/OUT.EXS"), 0);
  EXPECT_EQ(fake.file("/data/dict/out.exs"), "new bytes");
  FakePlatform loop;
  loop.AddSymbolicLink("a.exs", "b.exs");
  loop.AddSymbolicLink("b.exs", "a.exs");
  EXPECT_EQ(ReplaceError(loop, "a.exs"), 64);
}

// A file system that names no new file without replacing one (fusefat):
// the name is claimed by an empty file, which the new one is renamed over;
// where even that rename is refused, the claim itself is written, and it
// goes again on a failure.
TEST(ReplaceFile, ANewFileTakesItsNameByAClaimWhereNothingElseWorks) {
  struct Row {
    const char* name;
    std::function<void(FakePlatform&)> setup;
    int error;
    std::optional<std::string> after;
  };
  const auto no_link = [](FakePlatform& f) {
    f.FailNext(Operation::kCommit, kCodeInvalidFunction);
  };
  const Row rows[] = {
      {"renamed over the claim", no_link, 0, "new bytes"},
      {"no rename either: the claim is written",
       [&](FakePlatform& f) {
         no_link(f);
         f.SetRenameRefused("new.exs");
       },
       0, "new bytes"},
      {"no room for the claim's content",
       [&](FakePlatform& f) {
         no_link(f);
         f.SetRenameRefused("new.exs");
         f.SetFreeSpace(9);  // the temporary's bytes, and no more
       },
       61, std::nullopt},
      {"the claim a killed run left is replaced", [](FakePlatform& f) { f.AddFile("new.exs", ""); },
       0, "new bytes"},
      {"a journal named so",
       [&](FakePlatform& f) {
         f.AddFile("new.exs", "old content");
         f.AddHardLink("new.exs", "link.exs");
         no_link(f);
       },
       0, "new bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    row.setup(fake);
    EXPECT_EQ(ReplaceError(fake, "new.exs"), row.error);
    EXPECT_EQ(fake.file("new.exs"), row.after);
    for (const std::string& name : fake.file_names()) {
      EXPECT_TRUE(name == "new.exs" || name == "link.exs") << name << " is left";
    }
  }
}

// What runs killed before their rename left is removed, and nothing else.
TEST(ReplaceFile, RemovesOnlyAbandonedTemporariesOfItsOwn) {
  FakePlatform fake;
  fake.AddFile("out.exs", "old");
  fake.AddFile(".compile-123-0", "left by a killed run");
  fake.AddFile(".compile-124-0", "another user's", 1);
  fake.AddFile(".compile-125-0", "a live run's");
  fake.SetLockedByAnotherRun(".compile-125-0");
  fake.AddFile(".compile-126-0", "a second link");
  fake.AddHardLink(".compile-126-0", "kept.exs");
  EXPECT_EQ(ReplaceError(fake, "out.exs"), 0);
  EXPECT_EQ(fake.file(".compile-123-0"), std::nullopt);
  EXPECT_EQ(fake.file(".compile-124-0"), "another user's");
  EXPECT_EQ(fake.file(".compile-125-0"), "a live run's");
  EXPECT_EQ(fake.file(".compile-126-0"), "a second link");
}

// Only a name of the temporaries' exact form is a leftover: a user's file
// that merely begins like one is never removed.
TEST(ReplaceFile, TakesOnlyTheTemporariesExactNameForALeftover) {
  struct Row {
    const char* name;
    bool leftover;
  };
  const Row rows[] = {
      {".compile-123-0", true},
      {".compile-0-45", true},
      {".compile-", false},
      {".compile-notes.txt", false},
      {".compile-settings.json", false},
      {".compile-123", false},
      {".compile-123-", false},
      {".compile--0", false},
      {".compile-123-0.txt", false},
      {".compile-12-3-4", false},
      {".compile-1a-0", false},
      {".COMPILE-123-0", false},
      {"x.compile-123-0", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    fake.AddFile("out.exs", "old");
    fake.AddFile(row.name, "a user's file");
    EXPECT_EQ(ReplaceError(fake, "out.exs"), 0);
    EXPECT_EQ(fake.file(row.name).has_value(), !row.leftover);
  }
}

// What stands under the name at the moment of the exchange is no longer
// the entry settled at the start: it goes back, and the name is settled
// again, so that the newest complete file wins and no link or FIFO put
// there meanwhile is written through unjudged.
TEST(ReplaceFile, SettlesTheNameAgainWhenItChangedBeforeTheExchange) {
  struct Row {
    const char* name;
    std::function<void(FakePlatform&)> meanwhile;
    int error;
  };
  const Row rows[] = {
      {"another run's file", [](FakePlatform& f) { f.AddFile("/tmp/out.exs", "another run's"); },
       0},
      {"a third user's link to a file of the runner's",
       [](FakePlatform& f) { f.AddSymbolicLink("/tmp/out.exs", "/home/me/precious", 2); }, 75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    fake.SetSharedFolder("/tmp", 1);
    fake.AddFile("/tmp/out.exs", "old");
    fake.AddFile("/home/me/precious", "precious");
    bool done = false;
    fake.SetOperationHook([&](std::size_t, Operation operation) {
      if (operation == Operation::kExchange && !done) {
        done = true;
        row.meanwhile(fake);
      }
    });
    EXPECT_EQ(ReplaceError(fake, "/tmp/out.exs"), row.error);
    if (row.error == 0) {
      EXPECT_EQ(fake.file("/tmp/out.exs"), "new bytes");
    }
    EXPECT_EQ(fake.file("/home/me/precious"), "precious");
    for (const std::string& name : fake.file_names()) {
      EXPECT_FALSE(IsTemporaryFileName(name.substr(name.rfind('/') + 1))) << name;
    }
  }
}

}  // namespace
}  // namespace syllabra
