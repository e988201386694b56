#include "platform/console_core.h"

#include <gtest/gtest.h>

#include <string>

namespace syllabra {
namespace {

TEST(ShownOnTerminal, PutsControlCharactersInCaretOrHexNotation) {
  struct EscapeCase {
    std::string text;
    std::string shown;               // where 128 to 159 are controls
    std::string shown_on_code_page;  // where they are letters
  };
  const EscapeCase cases[] = {
      {"medical.exc", "medical.exc", "medical.exc"},
      {"a\tb", "a\tb", "a\tb"},  // a tab stays
      {std::string("\0\x01\x07\x08\r\n\x1a\x1b\x1f", 9), "^@^A^G^H^M^J^Z^[^_",
       "^@^A^G^H^M^J^Z^[^_"},
      {"\x7f", "^?", "^?"},
      {"\x80\x9b\x9f", "\\x80\\x9b\\x9f", "\x80\x9b\x9f"},
      {" ~\xa0\xff", " ~\xa0\xff", " ~\xa0\xff"},  // printable bytes as they are
      {"x\x1b]0;t\x07y", "x^[]0;t^Gy", "x^[]0;t^Gy"},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownOnTerminal(c.text, true), c.shown);
    EXPECT_EQ(ShownOnTerminal(c.text, false), c.shown_on_code_page);
  }
}

}  // namespace
}  // namespace syllabra
