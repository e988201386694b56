#ifndef COMPILE_LSP_RULE_TOKENS_H_
#define COMPILE_LSP_RULE_TOKENS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace syllabra::lsp {

// What a stretch of a source line is, as the compiler reads it.
enum class TokenKind {
  kComment,      // a whole line that begins with ";"
  kPattern,      // a letter of the pattern part
  kBracket,      // "(" or ")" of the pattern part
  kSeparator,    // the "=" that begins the pronunciation
  kPhoneme,      // a pair that names a phoneme
  kUnknownPair,  // two letters that name no phoneme
  kLoneLetter,   // a C, J, Q or X alone, which the compiler refuses
  kLetter,       // a single letter, which passes through
  kDigit,
  kPunctuation,  // any other character of the pronunciation
};

struct Token {
  TokenKind kind;
  std::size_t start;  // zero-based byte of the line
  std::size_t length;
};

// The tokens of one source line, given as its bytes, in order, as the
// compiler's own scan reads them; blanks belong to none. An empty line has
// none.
std::vector<Token> TokensOfLine(std::string_view line);

// Where the pronunciation's separator stands in `line`; npos for a comment,
// an empty line, the rule "C" or a line without "=".
std::size_t SeparatorOfLine(std::string_view line);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_RULE_TOKENS_H_
