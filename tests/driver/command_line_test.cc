/*
 * Checks how a raw command tail becomes arguments: leading blanks come off, a first --quiet is
 * split away, and the text is cut into at most three arguments in an ArgumentList. The list takes
 * its room from a TextStore, so each test makes the store first and lets it outlive the list. The
 * last tests measure the text that still fits beside the list, which pins down what its slots
 * cost.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_store.h"
#include "errors/fatal_error.h"
#include "source/exception_table.h"
#include "support/raised_error.h"
#include "support/store_budget.h"

namespace syllabra {
namespace {

TEST(TrimCommandTail, RemovesOnlyLeadingBlanksAndTabs) {
  EXPECT_EQ(TrimCommandTail(" \t MEDICAL out \t"), "MEDICAL out \t");
  EXPECT_EQ(TrimCommandTail(" \t "), "");
  EXPECT_EQ(TrimCommandTail(",A"), ",A");
}

TEST(TailAfterQuietFlag, TakesOffTheFlagOnlyAsTheFirstArgument) {
  struct Row {
    std::string_view tail;
    std::optional<std::string_view> rest;
  };
  // The rest keeps the separator after the flag, so "--quiet,medical" leaves ",medical". An empty
  // rest means that the flag stood alone, nullopt that there was none.
  const Row rows[] = {
      {"--quiet", ""},
      {"--quiet medical out", " medical out"},
      {"--quiet\tmedical", "\tmedical"},
      {"--quiet,medical", ",medical"},
      {"--quietly medical", std::nullopt},
      {"--QUIET medical", std::nullopt},
      {"-quiet medical", std::nullopt},
      {"medical --quiet", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail);
    EXPECT_EQ(TailAfterQuietFlag(row.tail), row.rest);
  }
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
    // This runs after an error too: "A B C D" raises 127 but must leave A, B and C in the list.
    // Slots past the count must read as empty.
    for (int k = 1; k <= ArgumentList::kMaxArgs; ++k) {
      const std::string expected = k <= arguments.count() ? c.arguments[k - 1] : "";
      EXPECT_EQ(arguments.argument(k), expected) << k;
    }
  }
}

// Both "/home/me/x.exc" and "/A" begin with a slash; POSIX syntax takes only the second for an
// option, Windows syntax both.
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

// The two slot lists that every run makes (2001 rule slots and 4 argument
// slots) take their room in the text store before any text, and a text
// that does not fit beside them raises 14.
TEST(ArgumentList, TheArgumentSlotsLeave32748CharactersOfText) {
  TextStore store;
  const ArgumentList arguments(store);
  ExpectLongestFittingText(store, 32748);
}

// The rule slots cost 32748 - 24742 = 8006 characters, which is 4 for each of the 2001 slots and 2
// more.
TEST(ArgumentList, BesideTheRuleSlotsTheyLeave24742CharactersAndGiveTheirRoomBack) {
  TextStore store;
  {
    const ArgumentList arguments(store);
    const ExceptionTable table(store);
    ExpectLongestFittingText(store, 24742);
    // Split in two, the same room holds two characters fewer: each text
    // costs two bytes more than its length.
    StoredText first(store, std::string(12369, 'x'));
    StoredText second(store, std::string(12369, 'x'));
    // The two texts take at least 2 * 12371 = 24742 of the 24744 bytes, so at most 2 remain, and
    // even one character needs 3.
    EXPECT_EQ(RaisedErrorNumber([&] { StoredText third(store, "x"); }), 14);
  }
  ExpectLongestFittingText(store, 32766);
}

}  // namespace
}  // namespace syllabra
