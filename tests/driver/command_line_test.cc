#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "errors/fatal_error.h"

namespace syllabra {
namespace {

TEST(TrimCommandTail, RemovesOnlyLeadingBlanksAndTabs) {
  EXPECT_EQ(TrimCommandTail(" \t MEDICAL out \t"), "MEDICAL out \t");
  EXPECT_EQ(TrimCommandTail(" \t "), "");
  EXPECT_EQ(TrimCommandTail(",A"), ",A");
}

struct SplitCase {
  std::string tail;
  std::vector<std::string> arguments;
  bool too_many = false;
};

TEST(SplitCommandLine, CutsAtBlanksTabsAndCommas) {
  const SplitCase cases[] = {
      {"", {}},
      {" \t ", {}},
      {"MEDICAL", {"MEDICAL"}},
      {"  MEDICAL OUT", {"MEDICAL", "OUT"}},
      {"MEDICAL,OUT", {"MEDICAL", "OUT"}},
      {"MEDICAL ,, OUT", {"MEDICAL", "OUT"}},
      {"MEDICAL\tOUT\t/A", {"MEDICAL", "OUT", "/A"}},
      {"medical.exc out /a ", {"medical.exc", "out", "/a"}},
      {"MEDICAL OUT /A,", {"MEDICAL", "OUT", "/A"}},
      {"MEDICAL/C", {"MEDICAL/C"}},
      {"\"a b\"", {"\"a", "b\""}},
      {"A B C D", {"A", "B", "C"}, true},
      {"A B C ,D", {"A", "B", "C"}, true},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.tail);
    TextStore store;
    ArgumentList arguments(store);
    bool raised = false;
    try {
      SplitCommandLine(c.tail, arguments, kWindowsPathSyntax);
    } catch (const FatalError& error) {
      raised = true;
      EXPECT_EQ(error.number(), 127);
      EXPECT_EQ(error.message(), "Too many options specified.");
    }
    EXPECT_EQ(raised, c.too_many);
    ASSERT_EQ(arguments.count(), static_cast<int>(c.arguments.size()));
    for (int k = 1; k <= ArgumentList::kMaxArgs; ++k) {
      const std::string expected = k <= arguments.count() ? c.arguments[k - 1] : "";
      EXPECT_EQ(arguments.argument(k), expected) << k;
    }
  }
}

TEST(ArgumentList, ARootedPathIsNoOptionWhereTheHostHasThem) {
  TextStore store;
  ArgumentList posix(store);
  SplitCommandLine("/home/me/x.exc /A -c", posix, kPosixPathSyntax);
  EXPECT_FALSE(posix.IsOption(1));
  EXPECT_TRUE(posix.IsOption(2));
  EXPECT_TRUE(posix.IsOption(3));
  ArgumentList windows(store);
  SplitCommandLine("/home/me/x.exc /A", windows, kWindowsPathSyntax);
  EXPECT_TRUE(windows.IsOption(1));
  EXPECT_TRUE(windows.IsOption(2));
}

}  // namespace
}  // namespace syllabra
