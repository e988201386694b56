#ifndef COMPILE_TEXT_UTF8_H_
#define COMPILE_TEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace syllabra {

// The bytes a UTF-8 file may begin with to say it is one: the byte order
// mark, U+FEFF.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length of the valid UTF-8 sequence at `at` in `text`, and its code
// point; 0 when the byte there begins none (a continuation byte, C0, C1 or
// F5 to FF as a first byte, a sequence cut short, an overlong form, a
// surrogate or a code point above U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code_point);

// UTF-8 read as code points; a byte that begins no valid sequence is taken
// as U+FFFD.
std::u32string DecodeUtf8(std::string_view bytes);

// `code_point` written in UTF-8 after `bytes`.
void AppendUtf8(std::string& bytes, char32_t code_point);

// Code points written in UTF-8.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace syllabra

#endif  // COMPILE_TEXT_UTF8_H_
