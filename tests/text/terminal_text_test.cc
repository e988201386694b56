#include "text/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace syllabra {
namespace {

TEST(ShownOnTerminal, EscapesWhatWouldDriveEachKindOfTerminal) {
  struct EscapeCase {
    std::string text;
    std::string single_byte;  // 128 to 159 are controls
    std::string utf8;
    std::string code_page;  // every byte above 127 a letter
  };
  const EscapeCase cases[] = {
      {"medical.exc", "medical.exc", "medical.exc", "medical.exc"},
      {"a\tb", "a\tb", "a\tb", "a\tb"},  // a tab stays
      {std::string("\0\x01\x07\x08\r\n\x1a\x1b\x1f", 9), "^@^A^G^H^M^J^Z^[^_", "^@^A^G^H^M^J^Z^[^_",
       "^@^A^G^H^M^J^Z^[^_"},
      {"\x7f", "^?", "^?", "^?"},
      {"x\x1b]0;t\x07y", "x^[]0;t^Gy", "x^[]0;t^Gy", "x^[]0;t^Gy"},
      // Lone bytes 128 to 159: controls on ISO 8859, no character in UTF-8.
      {"\x80\x9b\x9f", "\\x80\\x9b\\x9f", "\\x80\\x9b\\x9f", "\x80\x9b\x9f"},
      // Printable single bytes, and on UTF-8 bytes that begin nothing valid.
      {" ~\xa0\xff", " ~\xa0\xff", " ~\\xa0\\xff", " ~\xa0\xff"},
      // Cyrillic "словарь": whole characters on UTF-8; the single-byte rule
      // cuts the characters whose second byte is 128 to 159.
      {"\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc",
       "\xd1\\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\\x80\xd1\\x8c.exc",
       "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc",
       "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc"},
      // Three and four bytes: the euro sign, an emoji.
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\\x82\xac\xf0\\x9f\\x98\\x80",
       "\xe2\x82\xac\xf0\x9f\x98\x80", "\xe2\x82\xac\xf0\x9f\x98\x80"},
      // C1 controls written in UTF-8: CSI (U+009B), U+0080 and U+009F; the
      // no-break space U+00A0 just above them is a character.
      {"\xc2\x9b"
       "2J",
       "\xc2\\x9b"
       "2J",
       "\\xc2\\x9b"
       "2J",
       "\xc2\x9b"
       "2J"},
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\xc2\\x80\xc2\\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0",
       "\xc2\x80\xc2\x9f\xc2\xa0"},
      // Invalid UTF-8, byte by byte: overlong forms, a surrogate, above
      // U+10FFFF, a sequence cut short by the end or by an ASCII byte.
      {"\xc0\xaf", "\xc0\xaf", "\\xc0\\xaf", "\xc0\xaf"},
      {"\xe0\x80\xaf", "\xe0\\x80\xaf", "\\xe0\\x80\\xaf", "\xe0\x80\xaf"},
      {"\xed\xa0\x80", "\xed\xa0\\x80", "\\xed\\xa0\\x80", "\xed\xa0\x80"},
      {"\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80", "\xf4\x90\x80\x80"},
      {"\xe2\x82", "\xe2\\x82", "\\xe2\\x82", "\xe2\x82"},
      {"\xe2"
       "A\xd1",
       "\xe2"
       "A\xd1",
       "\\xe2"
       "A\\xd1",
       "\xe2"
       "A\xd1"},
      // A control byte inside what began a sequence ends it and is escaped.
      {"\xd1\x1b[", "\xd1^[[", "\\xd1^[[", "\xd1^[["},
  };
  for (const EscapeCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(ShownOnTerminal(c.text, TerminalCharacters::kSingleByte), c.single_byte);
    EXPECT_EQ(ShownOnTerminal(c.text, TerminalCharacters::kUtf8), c.utf8);
    EXPECT_EQ(ShownOnTerminal(c.text, TerminalCharacters::kCodePage), c.code_page);
  }
}

TEST(CharacterLength, IsAWholeValidSequenceOnUtf8Only) {
  const std::string text = "a\xd1\x81\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x82";
  const struct {
    std::size_t at;
    std::size_t utf8;
  } rows[] = {{0, 1}, {1, 2}, {2, 1}, {3, 3}, {6, 4}, {10, 1}, {11, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at);
    EXPECT_EQ(CharacterLength(text, row.at, TerminalCharacters::kUtf8), row.utf8);
    EXPECT_EQ(CharacterLength(text, row.at, TerminalCharacters::kSingleByte), 1U);
  }
}

// A name in UTF-8 keeps its characters, C1 controls and escape bytes among
// them (a document escapes those itself); any other byte above 127 is
// spelled in \x notation.
TEST(Utf8WithHexEscapes, KeepsUtf8AndSpellsOutEveryOtherByte) {
  const struct {
    std::string_view bytes;
    std::string_view text;
  } rows[] = {
      {"words.exc", "words.exc"},
      {"\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc",
       "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc"},
      {"caf\xe9.exc", "caf\\xe9.exc"},
      {"\xc2\x9b\x1b.exc", "\xc2\x9b\x1b.exc"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Utf8WithHexEscapes(row.bytes), row.text);
  }
}

}  // namespace
}  // namespace syllabra
