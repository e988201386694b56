// git with the attributes and textconv that the README gives: object files
// of every spelling shown as their listings in "git diff", and the
// listing's CR LF line ends shown as line ends, not as red "^M". Runs a
// real git in a repository of its own in a temporary folder.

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

// The line the README has users add to .gitattributes.
constexpr char kAttributes[] = "*.[Ee][Xx][SsHhAa] diff=exs whitespace=cr-at-eol\n";

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class GitTextconvTest : public ::testing::Test {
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
    WriteBytes(directory_ / ".gitattributes", kAttributes);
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
TEST_F(GitTextconvTest, DiffShowsEveryObjectFileAsItsListing) {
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
TEST_F(GitTextconvTest, WithoutCrAtEolTheLineEndIsMarked) {
  WriteBytes(directory_ / ".gitattributes", "*.[Ee][Xx][SsHhAa] diff=exs\n");
  std::vector<std::string> rules = MedicalRules();
  WriteBytes(directory_ / "medical.EXS", PlainObject(rules));
  Git("add -A");
  Git("commit -q -m before");
  rules.front() = "(A)NODEen;";
  WriteBytes(directory_ / "medical.EXS", PlainObject(rules));
  const std::string diff = Git("-c core.pager=cat -c color.diff=always diff -- medical.EXS");
  EXPECT_NE(diff.find("\x1b[41m\r"), std::string::npos) << diff;
}

}  // namespace
}  // namespace syllabra::e2e
