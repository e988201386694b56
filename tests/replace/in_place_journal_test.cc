// The journal of a file written in place, on the fake: what a run cut off
// in the middle of the write leaves is put back by the next run from the
// journal, a journal that anyone else could have set is never trusted, and
// where no journal can be made nothing is written.
#include "replace/in_place_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "errors/fatal_error.h"
#include "platform/fake/platform.h"
#include "replace/replace_file.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

const std::string kOld = "the old content, longer than the new one";
const std::string kNew = "the new content";

// A fake with "/d/out.exs" holding kOld, a second link to it, and the
// journal that a run writing kNew in place had made when it was cut off
// before its first write of the file; `journal` is that journal's path.
struct CutOff {
  FakePlatform fake;
  std::string journal;
  std::string journal_content;

  CutOff() {
    fake.AddFile("/d/out.exs", kOld);
    fake.AddHardLink("/d/out.exs", "/d/link.exs");
    const auto identity = fake.files().OpenForReading("/d/out.exs")->identity();
    journal = "/d/" + JournalFileName(identity.value());
    // The journal as it stands once the run begins to write the file.
    fake.SetOperationHook([this](std::size_t, Operation operation) {
      if (operation == Operation::kWrite && journal_content.empty()) {
        journal_content = fake.file(journal).value_or("");
      }
    });
    ReplaceFile(fake.files(), "/d/out.exs", kNew);
    fake.SetOperationHook({});
    EXPECT_EQ(fake.file(journal), std::nullopt) << "a run that ends removes its journal";
  }
};

TEST(InPlaceJournal, TheNextRunPutsBackWhatACutOffWriteLeft) {
  struct Row {
    const char* name;
    std::string content;  // what the file holds after the cut
    std::function<void(CutOff&)> journal;
    std::string after;
    bool journal_stays;
  };
  const auto plain = [](CutOff& c) { c.fake.AddFile(c.journal, c.journal_content); };
  const std::string mixed = kNew + kOld.substr(kNew.size());
  const Row rows[] = {
      {"a mix of new and old", mixed, plain, kOld, false},
      {"a cut new content", kNew.substr(0, 5), plain, kOld, false},
      {"the whole new content, the journal not yet gone", kNew, plain, kNew, false},
      {"a journal of another user's", mixed,
       [](CutOff& c) { c.fake.AddFile(c.journal, c.journal_content, 1); }, mixed, true},
      {"a journal with a second link", mixed,
       [&](CutOff& c) {
         plain(c);
         c.fake.AddHardLink(c.journal, "/d/other");
       },
       mixed, true},
      {"a journal cut short", mixed,
       [](CutOff& c) { c.fake.AddFile(c.journal, c.journal_content.substr(0, 30)); }, mixed, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CutOff cut;
    ASSERT_NE(cut.journal_content.find(kOld), std::string::npos);
    cut.fake.ChangeContent("/d/out.exs", row.content);
    row.journal(cut);
    RestoreInterruptedWrite(cut.fake.files(), "/d/out.exs");
    EXPECT_EQ(cut.fake.file("/d/out.exs"), row.after);
    EXPECT_EQ(cut.fake.file("/d/link.exs"), row.after) << "still one file";
    EXPECT_EQ(cut.fake.file(cut.journal).has_value(), row.journal_stays);
  }
}

// The next run that writes the file puts the old content back first: its
// own journal keeps the old content, not the mix.
TEST(InPlaceJournal, TheNextWriteBeginsFromTheOldContent) {
  CutOff cut;
  cut.fake.ChangeContent("/d/out.exs", kNew + kOld.substr(kNew.size()));
  cut.fake.AddFile(cut.journal, cut.journal_content);
  // The journal as each write begins: the cut run's for the put back,
  // then this run's own for its write.
  std::vector<std::string> journals;
  cut.fake.SetOperationHook([&](std::size_t, Operation operation) {
    const auto journal = cut.fake.file(cut.journal);
    if (operation == Operation::kWrite && journal) journals.push_back(*journal);
  });
  ReplaceFile(cut.fake.files(), "/d/out.exs", "a third content");
  EXPECT_EQ(cut.fake.file("/d/out.exs"), "a third content");
  EXPECT_EQ(cut.fake.file(cut.journal), std::nullopt);
  ASSERT_EQ(journals.size(), 2u);
  EXPECT_EQ(journals[0], cut.journal_content);
  EXPECT_EQ(journals[1].substr(journals[1].find('\n') + 1), kOld);
}

TEST(InPlaceJournal, WhereNoJournalCanBeMadeNothingIsWritten) {
  FakePlatform fake;
  fake.SetClosedToNewFiles("/locked");
  fake.AddFile("/locked/out.exs", kOld);
  fake.AddHardLink("/locked/out.exs", "/locked/link.exs");
  std::string reason;
  try {
    ReplaceFile(fake.files(), "/locked/out.exs", kNew);
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 75);
    reason = error.host_failure().words;
  }
  EXPECT_NE(reason.find("takes no journal"), std::string::npos) << reason;
  EXPECT_EQ(fake.file("/locked/out.exs"), kOld);
  EXPECT_EQ(fake.operation_count(Operation::kWrite), 0u);
  EXPECT_EQ(fake.file_names(), (std::vector<std::string>{"/locked/link.exs", "/locked/out.exs"}));
}

}  // namespace
}  // namespace syllabra
