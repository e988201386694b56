#include "platform/command_line_tail.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace syllabra
