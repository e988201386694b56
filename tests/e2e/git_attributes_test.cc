// git with the attributes and textconv that the README gives: sources and
// object files of every spelling, object files shown as their listings in
// "git diff", and CR LF line ends shown as line ends, not as red "^M", and
// accepted by "git diff --check". Runs a real git in a repository of its
// own in a temporary folder.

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

// The lines the README has users add to .gitattributes.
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

}  // namespace
}  // namespace syllabra::e2e
