#ifndef COMPILE_TEXT_TERMINAL_TEXT_H_
#define COMPILE_TEXT_TERMINAL_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace syllabra {

// How a terminal takes the bytes it is sent, which decides what must be
// escaped so that a name or rule from a file cannot drive it.
enum class TerminalCharacters {
  // One byte a character, as ISO 8859 has them: 128 to 159 are control
  // characters too.
  kSingleByte,
  // UTF-8: a valid sequence is one character; the C1 controls (U+0080 to
  // U+009F) and bytes that begin no valid sequence drive some terminals.
  kUtf8,
  // A console of a DOS code page: every byte above 127 is a letter.
  kCodePage,
};

// `text` as a terminal of `characters` is sent it: every control character
// (0 to 31 but the tab, and 127) in caret notation ("^[" for ESC, "^?" for
// 127); with kSingleByte each byte 128 to 159, with kUtf8 each byte of a C1
// control and every byte that is no part of a valid sequence, in \x
// notation ("\x9b"); every other byte as it is.
std::string ShownOnTerminal(std::string_view text, TerminalCharacters characters);

// The length in bytes of the character that begins at `at` in `text`: the
// whole of a valid UTF-8 sequence with kUtf8, else 1.
std::size_t CharacterLength(std::string_view text, std::size_t at, TerminalCharacters characters);

// `bytes`, a file name, as text for a document that takes only UTF-8:
// every valid UTF-8 character as it is, and each byte that is no part of
// one in the \x notation that a terminal shows it in ("\xff"), so that a
// name in UTF-8 reads as itself and any other keeps its bytes.
std::string Utf8WithHexEscapes(std::string_view bytes);

}  // namespace syllabra

#endif  // COMPILE_TEXT_TERMINAL_TEXT_H_
