/*
 * Runs one table of names through the POSIX and the Windows syntax and compares whether a name is
 * rooted and where its last component starts. The start is an index into the name, so the test
 * cuts there and compares the rest.
 */
#include "platform/path_syntax.h"

#include <gtest/gtest.h>

#include <string_view>

namespace syllabra {
namespace {

struct PathCase {
  std::string_view name;
  bool rooted_on_posix;
  std::string_view last_on_posix;  // the last component
  std::string_view last_on_windows;
};

TEST(PathSyntax, FindsRootedPathsAndTheLastComponent) {
  const PathCase cases[] = {
      {"medical.exc", false, "medical.exc", "medical.exc"},
      {"/A", false, "A", "A"},  // an option, never a path
      {"/Chain", false, "Chain", "Chain"},
      {"/", false, "", ""},
      {"/home/me/x.exc", true, "x.exc", "x.exc"},
      {"//x", true, "x", "x"},
      {"./medical.exc", false, "medical.exc", "medical.exc"},
      {"dict.v2/medical", false, "medical", "medical"},
      {"..\\medical.exc", false, "..\\medical.exc", "medical.exc"},
      {"c:\\sub.dir\\medical", false, "c:\\sub.dir\\medical", "medical"},
      {"c:medical", false, "c:medical", "medical"},
      {"1:medical", false, "1:medical", "1:medical"},  // no drive letter
      {"sub\\dir/x", false, "x", "x"},
      {"sub/dir\\x", false, "dir\\x", "x"},
      {"dir/", false, "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsRootedPath(kPosixPathSyntax, c.name), c.rooted_on_posix);
    // No row is rooted under the Windows syntax, not even the one with a drive and a backslash, so
    // the table has no column for it.
    EXPECT_FALSE(IsRootedPath(kWindowsPathSyntax, c.name));
    EXPECT_EQ(c.name.substr(LastComponentStart(kPosixPathSyntax, c.name)), c.last_on_posix);
    // For sub/dir\x the POSIX cut leaves dir\x, since a backslash is an ordinary character there,
    // while the Windows cut leaves x.
    EXPECT_EQ(c.name.substr(LastComponentStart(kWindowsPathSyntax, c.name)), c.last_on_windows);
  }
}

}  // namespace
}  // namespace syllabra
