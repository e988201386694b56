#include "platform/command_line_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syllabra {
namespace {

struct TailCase {
  std::wstring command_line;
  std::wstring tail;
};

TEST(TailAfterProgramName, BeginsRightAfterTheProgramName) {
  const TailCase cases[] = {
      {L"compile", L""},
      {L"compile (A)NODE=AE", L" (A)NODE=AE"},
      {L"compile.exe   (PH)ONE=F  OW N ", L"   (PH)ONE=F  OW N "},  // blanks as typed
      {L"compile\tmedical", L"\tmedical"},
      {L"C:\\BIN\\COMPILE.EXE medical,out /A", L" medical,out /A"},
      // A quoted program name may hold blanks; the quotes end nothing.
      {L"\"C:\\Program Files\\compile.exe\" medical", L" medical"},
      {L"\"C:\\Program Files\\compile.exe\"", L""},
      {L"\"C:\\My Tools\"\\compile.exe x", L" x"},
      {L"\"unclosed quote medical", L""},
      // Quotes after the program name belong to the tail, unchanged.
      {L"compile \"(A)B=F OW\"", L" \"(A)B=F OW\""},
      {L"compile/A", L""},  // no blank: the option is part of the name
      {L"", L""},
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(TailAfterProgramName(c.command_line), c.tail)
        << "command line: " << std::string(c.command_line.begin(), c.command_line.end());
  }
}

TEST(SplitWindowsArguments, FollowsTheRulesOfTheCRuntime) {
  const struct {
    std::wstring tail;
    std::vector<std::wstring> arguments;
  } cases[] = {
      {L"", {}},
      {L"  \t ", {}},
      {L" a.exs  b.exs\t", {L"a.exs", L"b.exs"}},
      {L" \"My Dict\\a.exs\" b", {L"My Dict\\a.exs", L"b"}},
      {L" C:\\dir\\a.exs", {L"C:\\dir\\a.exs"}},  // backslashes before no quote stay
      {L" a\\\\\"b c\"", {L"a\\b c"}},            // 2n backslashes: n, and the quote opens
      {L" a\\\"b", {L"a\"b"}},                    // 2n + 1: n and a quote
      {L" \"a\"\"b\"", {L"a\"b"}},                // two quotes inside a quoted part
      {L" \"\"", {L""}},                          // an empty quoted argument
      {L" a\"b c\"d e", {L"ab cd", L"e"}},
      {L" \"unclosed x", {L"unclosed x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitWindowsArguments(c.tail), c.arguments)
        << "tail: " << std::string(c.tail.begin(), c.tail.end());
  }
}

}  // namespace
}  // namespace syllabra
