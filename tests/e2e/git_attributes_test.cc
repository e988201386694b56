// git with the attributes, textconv and diff driver that docs/guide.md
// gives: sources and object files of every spelling, object files shown as
// their listings in "git diff", and CR LF line ends shown as line ends, not
// as red "^M", and accepted by "git diff --check"; sources and object files
// compared rule by rule by "compile --diff --git-driver". Runs a real git
// in a repository of its own in a temporary folder.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"
#include "support/shell.h"

namespace syllabra::e2e {
namespace {

namespace fs = std::filesystem;

// The lines docs/guide.md has users add to .gitattributes.
constexpr char kSourceAttributes[] = "*.[Ee][Xx][Cc] diff=exc whitespace=cr-at-eol\n";
constexpr char kObjectAttributes[] = "*.[Ee][Xx][SsHhAa] diff=exs whitespace=cr-at-eol\n";

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class GitAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (HostUnderTest() == Host::kWindows) {
      GTEST_SKIP() << "git runs the textconv command through a POSIX shell here";
    }
    std::string pattern = (fs::temp_directory_path() / "compile-git-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    directory_ = pattern;
    int status = 0;
    const std::string version = Shell(directory_, "git --version", status);
    if (status != 0) GTEST_SKIP() << "no git here: " << version;
    Git("init -q");
    Git("config user.name tester");
    Git("config user.email tester@example.invalid");
    Git("config core.autocrlf false");
    Git("config diff.exs.textconv '" + BinaryPath() + " --list'");
    WriteBytes(directory_ / ".gitattributes", std::string(kSourceAttributes) + kObjectAttributes);
  }

  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) fs::remove_all(directory_, ignored);
  }

  std::string Git(const std::string& arguments) {
    int status = 0;
    const std::string output = Shell(directory_, "git " + arguments, status);
    EXPECT_EQ(status, 0) << "git " << arguments << ":\n" << output;
    return output;
  }

  fs::path directory_;
};

// One object file of each layout and spelling, changed in one rule.
TEST_F(GitAttributesTest, DiffShowsEveryObjectFileAsItsListing) {
  struct Row {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::vector<std::string> rules = MedicalRules();
  std::vector<std::string> changed = rules;
  changed.front() = "(A)NODEen;";  // (A)NODE=AE becomes (A)NODE=EY
  ASSERT_NE(changed.front(), rules.front()) << "the first rule is (A)NODE=AE";
  const Row rows[] = {
      {"medical.exs", PlainObject(rules), PlainObject(changed)},
      {"MEDICAL.EXS", PlainObject(rules), PlainObject(changed)},
      {"Medical.Exh", ChainedObject(rules), ChainedObject(changed)},
      {"medical.EXA", AutoloadObject(rules), AutoloadObject(changed)},
  };
  for (const Row& row : rows) WriteBytes(directory_ / row.name, row.before);
  Git("add -A");
  Git("commit -q -m before");
  for (const Row& row : rows) WriteBytes(directory_ / row.name, row.after);

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string diff =
        Git("-c core.pager=cat -c color.diff=always diff -- '" + std::string(row.name) + "'");
    EXPECT_EQ(diff.find("Binary files"), std::string::npos) << diff;
    EXPECT_NE(diff.find("-(A)NODE=AE"), std::string::npos) << diff;
    EXPECT_NE(diff.find("(A)NODE=EY"), std::string::npos) << diff;
    // Every line of the listing ends in CR LF, and no CR is marked as
    // trailing whitespace (git's red background).
    EXPECT_EQ(diff.find("\x1b[41m"), std::string::npos) << diff;
    EXPECT_NE(diff.find("(A)NODE=EY\x1b[m\r\n"), std::string::npos) << diff;
  }
}

// Without the whitespace setting every changed line would end in a red CR:
// the check above sees the difference.
TEST_F(GitAttributesTest, WithoutCrAtEolTheLineEndIsMarked) {
  WriteBytes(directory_ / ".gitattributes",
             std::string(kSourceAttributes) + "*.[Ee][Xx][SsHhAa] diff=exs\n");
  std::vector<std::string> rules = MedicalRules();
  WriteBytes(directory_ / "medical.EXS", PlainObject(rules));
  Git("add -A");
  Git("commit -q -m before");
  rules.front() = "(A)NODEen;";
  WriteBytes(directory_ / "medical.EXS", PlainObject(rules));
  const std::string diff = Git("-c core.pager=cat -c color.diff=always diff -- medical.EXS");
  EXPECT_NE(diff.find("\x1b[41m\r"), std::string::npos) << diff;
}

// A CR LF source of each spelling, with a byte above 127, changed in one
// rule: the CR shows as part of the line end, and "git diff --check"
// finds no trailing whitespace.
TEST_F(GitAttributesTest, SourcesWithCrLfLineEndsPassTheWhitespaceCheck) {
  const char* const names[] = {"medical.exc", "MEDICAL.EXC", "Medical.Exc"};
  const std::string before = "; caf\xe9\r\n(A)NODE=AE\r\n(PH)ONE=F OW N\r\n";
  const std::string after = "; caf\xe9\r\n(A)NODE=EY\r\n(PH)ONE=F OW N\r\n";
  for (const char* name : names) WriteBytes(directory_ / name, before);
  Git("add -A");
  Git("commit -q -m before");
  for (const char* name : names) WriteBytes(directory_ / name, after);

  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string diff =
        Git("-c core.pager=cat -c color.diff=always diff -- '" + std::string(name) + "'");
    EXPECT_EQ(diff.find("\x1b[41m"), std::string::npos) << diff;
    EXPECT_NE(diff.find("(A)NODE=EY\x1b[m\r\n"), std::string::npos) << diff;
    int status = 0;
    const std::string check =
        Shell(directory_, "git diff --check -- '" + std::string(name) + "'", status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_EQ(check, "");
  }
}

// Without the sources' line "git diff --check" takes each CR for trailing
// whitespace: the check above sees the difference.
TEST_F(GitAttributesTest, WithoutTheSourcesLineTheCheckFailsOnCrLf) {
  WriteBytes(directory_ / ".gitattributes", kObjectAttributes);
  WriteBytes(directory_ / "medical.exc", "(A)NODE=AE\r\n");
  Git("add -A");
  Git("commit -q -m before");
  WriteBytes(directory_ / "medical.exc", "(A)NODE=EY\r\n");
  int status = 0;
  const std::string check = Shell(directory_, "git diff --check -- medical.exc", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(check.find("trailing whitespace"), std::string::npos) << check;
}

// The lines docs/guide.md adds for the diff driver: sources by the driver,
// object files by the driver in "git diff" and by textconv where no
// external driver runs.
class GitDiffDriverTest : public GitAttributesTest {
 protected:
  void SetUp() override {
    GitAttributesTest::SetUp();
    if (IsSkipped()) return;
    const std::string driver = "'" + BinaryPath() + " --diff --git-driver'";
    Git("config diff.exc.command " + driver);
    Git("config diff.exs.command " + driver);
  }

  std::string Diff(const std::string& arguments) {
    return Git("-c core.pager=cat diff " + arguments);
  }
};

TEST_F(GitDiffDriverTest, ACommitThatChangesOneRuleShowsOneLine) {
  const std::string before = "; words\n(ASTHMA)=AE Z M AX\n(NAUSEA)=N AO Z IY AX\n(THYME)=T AY M\n";
  const std::string after =
      "; words, revised\n(asthma)=ae z m ax\n(NAUSEA)=N AO SH AX\n(THYME)=T AY M\n";
  WriteBytes(directory_ / "medical.exc", before);
  Git("add -A");
  Git("commit -q -m before");
  WriteBytes(directory_ / "medical.exc", after);
  Git("commit -q -a -m after");
  EXPECT_EQ(Diff("HEAD~1 HEAD"),
            "b/medical.exc:3: changed from a/medical.exc:3: (NAUSEA)=N AO Z IY AX to N AO SH AX\n");
  // Comments and case compile alike: nothing to show.
  WriteBytes(directory_ / "medical.exc",
             "; another comment\n(ASTHMA)=AE Z M AX\n(NAUSEA)=N AO SH AX\n(THYME)=T AY M\n");
  EXPECT_EQ(Diff(""), "");
}

TEST_F(GitDiffDriverTest, AnAddedAndADeletedFileAreOneEmptySide) {
  WriteBytes(directory_ / "old.exc", "(A)=AE\n");
  Git("add -A");
  Git("commit -q -m before");
  Git("rm -q old.exc");
  WriteBytes(directory_ / "new.exc", "(B)=B\n");
  Git("add -A");
  EXPECT_EQ(Diff("--cached"), "b/new.exc:1: added: (B)=B\na/old.exc:1: removed: (A)=AE\n");
}

TEST_F(GitDiffDriverTest, ObjectFilesByRuleInGitDiffAndAsListingsWithoutTheDriver) {
  std::vector<std::string> rules = MedicalRules();
  WriteBytes(directory_ / "medical.exs", PlainObject(rules));
  Git("add -A");
  Git("commit -q -m before");
  rules.front() = "(A)NODEen;";
  WriteBytes(directory_ / "medical.exs", AutoloadObject(rules));
  EXPECT_EQ(Diff(""),
            "b/medical.exs: layout changed from a/medical.exs: plain to autoload\n"
            "b/medical.exs, rule 1: changed from a/medical.exs, rule 1: (A)NODE=AE to EY\n");
  const std::string listed = Diff("--no-ext-diff");
  EXPECT_NE(listed.find("-(A)NODE=AE"), std::string::npos) << listed;
  EXPECT_NE(listed.find("+(A)NODE=EY"), std::string::npos) << listed;
}

}  // namespace
}  // namespace syllabra::e2e
