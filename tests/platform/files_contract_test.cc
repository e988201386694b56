// The same cases run on the fake and on the real host in a temporary
// directory, so that tests on the fake stay true of the host.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "errors/fatal_error.h"
#include "platform/fake/platform.h"
#include "platform/host.h"
#include "replace/replace_file.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

// A place holding files, on one platform or the other.
class Place {
 public:
  // Virtual because the fixture deletes its place through this base, and the host's place has a
  // directory to remove.
  virtual ~Place() = default;
  virtual Files& files() = 0;
  virtual NameLookup& names() = 0;
  virtual std::string root() const = 0;
  virtual void AddFile(const std::string& name, const std::string& content) = 0;
  virtual void AddDirectory(const std::string& name) = 0;
  virtual void AddFifo(const std::string& name) = 0;
  virtual void SetReadOnly(const std::string& name) = 0;
  virtual void AddHardLink(const std::string& existing, const std::string& name) = 0;
  // The new name comes first here, unlike in AddHardLink. The text is stored as given, without the
  // root, so a relative one is resolved from the folder of the link.
  virtual void AddSymbolicLink(const std::string& name, const std::string& text) = 0;
  // The names directly in the root, temporary files included.
  virtual std::set<std::string> Listing() const = 0;
  // Gives "<missing>" for a file that is not there, so that a comparison fails with a readable
  // value.
  virtual std::string Content(const std::string& name) const = 0;
  std::string Path(const std::string& name) const { return root() + "/" + name; }
};

// The root is only a prefix of names here; the class never adds it as a directory.
class FakePlace : public Place {
 public:
  Files& files() override { return fake_.files(); }
  NameLookup& names() override { return fake_.name_lookup(); }
  std::string root() const override { return "/place"; }
  void AddFile(const std::string& name, const std::string& content) override {
    fake_.AddFile(Path(name), content);
  }
  void AddDirectory(const std::string& name) override { fake_.AddDirectory(Path(name)); }
  // A device plays the part of the FIFO: the lookup is expected to report both as streams.
  void AddFifo(const std::string& name) override { fake_.AddDevice(Path(name)); }
  void SetReadOnly(const std::string& name) override { fake_.SetReadOnly(Path(name)); }
  void AddHardLink(const std::string& existing, const std::string& name) override {
    fake_.AddHardLink(Path(existing), Path(name));
  }
  void AddSymbolicLink(const std::string& name, const std::string& text) override {
    fake_.AddSymbolicLink(Path(name), text);
  }
  std::set<std::string> Listing() const override {
    std::set<std::string> names;
    for (const std::string& name : fake_.file_names()) {
      // Cuts "/place/", 7 characters, off the full name and keeps what stands before the next
      // slash: "/place/sub/target.exs" gives "sub". Without a slash the whole rest is kept, and
      // the set merges files of one folder, as a listing of the root would.
      const std::string rest = name.substr(root().size() + 1);
      names.insert(rest.substr(0, rest.find('/')));
    }
    return names;
  }
  std::string Content(const std::string& name) const override {
    return fake_.file(Path(name)).value_or("<missing>");
  }

 private:
  FakePlatform fake_;
};

class HostPlace : public Place {
 public:
  HostPlace() {
    // mkdtemp overwrites the six X in place, so the pattern has to be a modifiable string. Each
    // place gets a directory of its own, so cases do not see each other's files.
    std::string pattern = (std::filesystem::temp_directory_path() / "files-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // An array, not a literal, because argv holds pointers to modifiable characters.
    char name[] = "compile";
    char* argv[] = {name, nullptr};
    host_ = MakeHostPlatform(1, argv);
  }
  ~HostPlace() override {
    // Comes before the removal, since a directory without write and search permission cannot be
    // emptied.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(root_);
  }
  Files& files() override { return host_->files(); }
  NameLookup& names() override { return host_->name_lookup(); }
  std::string root() const override { return root_; }
  void AddFile(const std::string& name, const std::string& content) override {
    // Makes the folders on the way, so that "Dict/medical.exc" can be added without a call to
    // AddDirectory.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // when the next step opens it. Opening truncates, which lets a case add the same name again.
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  void AddDirectory(const std::string& name) override {
    std::filesystem::create_directories(Path(name));
  }
  void AddFifo(const std::string& name) override { ::mkfifo(Path(name).c_str(), 0644); }
  void SetReadOnly(const std::string& name) override { ::chmod(Path(name).c_str(), 0444); }
  void AddHardLink(const std::string& existing, const std::string& name) override {
    ::link(Path(existing).c_str(), Path(name).c_str());
  }
  void AddSymbolicLink(const std::string& name, const std::string& text) override {
    ::symlink(text.c_str(), Path(name).c_str());
  }
  std::set<std::string> Listing() const override {
    std::set<std::string> names;
    // Does not descend into folders, and does report names that begin with a dot, so a temporary
    // file left behind would show up.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string Content(const std::string& name) const override {
    std::ifstream in(Path(name), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string root_;
  std::unique_ptr<Platform> host_;
};

std::string ReadAll(Files& files, const std::string& name) {
  const auto file = files.OpenForReading(name);
  std::string content;
  char buffer[7];
  // A read may give fewer bytes than the buffer holds; only a count of zero ends the loop.
  for (std::size_t got; (got = file->Read(buffer)) != 0;) content.append(buffer, got);
  file->Close();
  return content;
}

// Replacement under the default rules, for the cases that add no checks of their own.
void Replace(Files& files, const std::string& name, const std::string& content) {
  ReplaceFile(files, name, content);
}

// The parameter chooses the platform: true for the host, false for the fake.
class FilesContract : public testing::TestWithParam<bool> {
 protected:
  // The parameter is already set when the fixture is constructed, and each test constructs a new
  // one, so a case starts in an empty place.
  FilesContract() {
    if (GetParam()) {
      place_ = std::make_unique<HostPlace>();
    } else {
      place_ = std::make_unique<FakePlace>();
    }
  }
  Place& place() { return *place_; }
  Files& files() { return place_->files(); }
  std::string Path(const std::string& name) { return place_->Path(name); }

 private:
  std::unique_ptr<Place> place_;
};

// A missing file in an existing folder is 53, a missing folder on the way is 76, and a folder
// opened as if it were a file is 75.
TEST_P(FilesContract, OpeningReportsWhatIsMissing) {
  place().AddDirectory("sub");
  EXPECT_EQ(RaisedErrorNumber([&] { files().OpenForReading(Path("missing.exc")); }), 53);
  EXPECT_EQ(RaisedErrorNumber([&] { files().OpenForReading(Path("nodir/missing.exc")); }), 76);
  EXPECT_EQ(RaisedErrorNumber([&] { files().OpenForReading(Path("sub")); }), 75);
}

// The folder part is matched without regard to case as well, not just the last part of the path.
TEST_P(FilesContract, NamesMatchRegardlessOfTheCaseOfLetters) {
  place().AddFile("Dict/medical.exc", "rules");
  EXPECT_EQ(ReadAll(files(), Path("Dict/medical.exc")), "rules");
  EXPECT_EQ(ReadAll(files(), Path("DICT/MEDICAL.EXC")), "rules");
  EXPECT_EQ(ReadAll(files(), Path("dict/Medical.Exc")), "rules");
}

// What stands under a name, as the driver asks before it opens anything:
// a FIFO named without a dot is a stream, and a name found only regardless
// of case stands for every spelling of it in byte order.
TEST_P(FilesContract, NamesAreLookedUpByWhatStandsUnderThem) {
  using Kind = NameLookup::Kind;
  // Two names differing only in case: on the host this needs a temporary directory whose file
  // system keeps them apart.
  place().AddFile("Out.exs", "a");
  place().AddFile("out.exs", "b");
  place().AddFile("only.exs", "c");
  place().AddFifo("pipe");
  place().AddDirectory("folder");
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, Kind>> matches;
  };
  // An exact spelling wins alone: "out.exs" does not bring up "Out.exs". "OUT.EXS" has no exact
  // match and gives both, "Out.exs" first because capital letters come before small ones in byte
  // order. A name that matches nothing gives an empty list, not an error.
  const Row rows[] = {
      {"pipe", {{"pipe", Kind::kStream}}},
      {"folder", {{"folder", Kind::kDirectory}}},
      {"out.exs", {{"out.exs", Kind::kFile}}},
      {"OUT.EXS", {{"Out.exs", Kind::kFile}, {"out.exs", Kind::kFile}}},
      {"ONLY.EXS", {{"only.exs", Kind::kFile}}},
      {"PIPE", {{"pipe", Kind::kStream}}},
      {"missing", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::pair<std::string, Kind>> got;
    for (const NameLookup::Match& match : place().names().Matches(Path(row.name))) {
      got.emplace_back(match.name, match.kind);
    }
    std::vector<std::pair<std::string, Kind>> expected;
    // Matches carry the whole path in the spelling found, not the one asked for, so the root is
    // put before the expected names.
    for (const auto& [name, kind] : row.matches) expected.emplace_back(Path(name), kind);
    EXPECT_EQ(got, expected);
  }
}

TEST_P(FilesContract, CommitReplacesTheWholeFileUnderItsExistingSpelling) {
  place().AddFile("medical.exs", "a much longer old content");
  Replace(files(), Path("MEDICAL.EXS"), "new");
  EXPECT_EQ(place().Content("medical.exs"), "new");
  EXPECT_EQ(place().Listing(), (std::set<std::string>{"medical.exs"}));

  // With nothing to match regardless of case, the file is made in the spelling given.
  Replace(files(), Path("fresh.EXS"), "made");
  EXPECT_EQ(place().Content("fresh.EXS"), "made");
}

// A refusal before the write, and one at the replacement itself (after
// the exchange, where the host has one, which is then undone).
TEST_P(FilesContract, AFailedCheckLeavesTheOldFileAndNoTemporary) {
  // Swallows whatever further arguments a hook passes, so one function serves as both rules. The
  // refusal is raised as error 75.
  const auto refuse = [](const ReplacementTarget& target, auto&&...) {
    RefuseReplacement(target, "refused");
  };
  ReplacementRules before;
  before.before = refuse;
  ReplacementRules at_replacement;
  at_replacement.at_replacement = refuse;
  // Goes over pointers so that the trace can tell the rules apart by address.
  for (const ReplacementRules* rules : {&before, &at_replacement}) {
    SCOPED_TRACE(rules == &before ? "before" : "at the replacement");
    place().AddFile("out.exs", "old");
    // Taken after AddFile and before the attempt. Equal content alone would not reveal that the
    // old file had been swapped for a copy; an unchanged identity does.
    const std::optional<FileIdentity> identity =
        files().OpenForReading(Path("out.exs"))->identity();
    EXPECT_EQ(RaisedErrorNumber([&] { ReplaceFile(files(), Path("out.exs"), "new", *rules); }), 75);
    EXPECT_EQ(place().Content("out.exs"), "old");
    EXPECT_EQ(files().OpenForReading(Path("out.exs"))->identity(), identity) << "the same file";
    EXPECT_EQ(place().Listing(), (std::set<std::string>{"out.exs"}));
  }
}

// A file used as a folder counts as a missing path, 76, just like a folder that does not exist. A
// target that exists but cannot be replaced, being a folder or read-only, gives 75.
TEST_P(FilesContract, CreatingReportsWhatStandsInTheWay) {
  place().AddDirectory("sub");
  place().AddFile("locked.exs", "old");
  place().SetReadOnly("locked.exs");
  place().AddFile("plain", "a file, not a folder");
  EXPECT_EQ(RaisedErrorNumber([&] { Replace(files(), Path("nodir/out.exs"), "x"); }), 76);
  EXPECT_EQ(RaisedErrorNumber([&] { Replace(files(), Path("plain/out.exs"), "x"); }), 76);
  EXPECT_EQ(RaisedErrorNumber([&] { Replace(files(), Path("sub"), "x"); }), 75);
  EXPECT_EQ(RaisedErrorNumber([&] { Replace(files(), Path("locked.exs"), "x"); }), 75);
  EXPECT_EQ(place().Content("locked.exs"), "old");
}

TEST_P(FilesContract, AFileWithASecondLinkStaysOneFile) {
  place().AddFile("a.exs", "old content");
  place().AddHardLink("a.exs", "b.exs");
  Replace(files(), Path("a.exs"), "new");
  EXPECT_EQ(place().Content("a.exs"), "new");
  // Renaming a new file over a.exs would break the link and leave the old content under b.exs, so
  // the new bytes have to reach the file that both names share.
  EXPECT_EQ(place().Content("b.exs"), "new");
  EXPECT_EQ(place().Listing(), (std::set<std::string>{"a.exs", "b.exs"}));
}

TEST_P(FilesContract, ASymbolicLinkIsFollowedAndStays) {
  place().AddDirectory("sub");
  place().AddFile("sub/target.exs", "old");
  place().AddSymbolicLink("link.exs", "sub/target.exs");
  // Its target does not exist yet; replacing through the link has to make sub/made.exs and not put
  // a file in place of the link.
  place().AddSymbolicLink("dangling.exs", "sub/made.exs");
  Replace(files(), Path("link.exs"), "new");
  Replace(files(), Path("dangling.exs"), "made");
  // Read under the target's own name: had the link been replaced by a plain file, the old content
  // would still be here.
  EXPECT_EQ(place().Content("sub/target.exs"), "new");
  EXPECT_EQ(place().Content("sub/made.exs"), "made");
  EXPECT_EQ(place().Listing(), (std::set<std::string>{"dangling.exs", "link.exs", "sub"}));
}

TEST_P(FilesContract, IdentitySeesThroughSpellingsAndLinks) {
  // Both files hold the same content, so only their identity can tell them apart.
  place().AddFile("medical.exc", "x");
  place().AddFile("other.exc", "x");
  place().AddHardLink("medical.exc", "second.exc");
  const auto identity = [&](const std::string& name) {
    return files().OpenForReading(Path(name))->identity();
  };
  // Two empty optionals compare equal, so without this check the equalities below would also hold
  // where no identity is given at all.
  ASSERT_TRUE(identity("medical.exc").has_value());
  EXPECT_EQ(identity("medical.exc"), identity("MEDICAL.EXC"));
  EXPECT_EQ(identity("medical.exc"), identity("second.exc"));
  EXPECT_NE(identity("medical.exc"), identity("other.exc"));
}

// On POSIX a backslash is a character of a name like any other: a name
// holding one is missing as a file, not as a folder, and is made and read
// back whole, beside the other files.
TEST_P(FilesContract, ABackslashIsACharacterOfAName) {
  place().AddDirectory("sub");
  // Only the slash separates folders. "nodir\missing.exc" is one name in the root, which exists,
  // hence 53 where "nodir/missing.exc" gives 76. In the last name the folder is "sub" and the
  // rest, dots included, is the file.
  const char* const missing[] = {"a\\b.exc", "nodir\\missing.exc", "sub\\missing.exc",
                                 "sub/x\\..\\y.exc"};
  for (const char* name : missing) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RaisedErrorNumber([&] { files().OpenForReading(Path(name)); }), 53);
  }
  place().AddFile("dict\\medical.exc", "rules");
  EXPECT_EQ(ReadAll(files(), Path("DICT\\Medical.exc")), "rules");
  Replace(files(), Path("nodir\\out.exs"), "made");
  EXPECT_EQ(place().Content("nodir\\out.exs"), "made");
  const std::set<std::string> listing = place().Listing();
  // A set counts a name as 0 or 1, so a sum of 2 means that both are there, unsplit, directly in
  // the root.
  EXPECT_EQ(listing.count("dict\\medical.exc") + listing.count("nodir\\out.exs"), 2U);
}

INSTANTIATE_TEST_SUITE_P(FakeAndHost, FilesContract, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           // Ends the test names in Host or Fake, so a failure tells which
                           // platform departs from the contract.
                           return info.param ? "Host" : "Fake";
                         });

}  // namespace
}  // namespace syllabra
