/*
 * Splits one source line into typed tokens. TokensOfLine asks SeparatorOf where the pattern ends,
 * marks the characters before that point as pattern or bracket, then reads the rest as letter
 * pairs and single characters. Empty lines and comments return early, so the later steps meet
 * neither.
 */
#include "lsp/rule_tokens.h"

#include "base/upper_case.h"
#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"

namespace syllabra::lsp {

std::size_t SeparatorOf(std::string_view line) {
  if (line.empty() || line.front() == kCommentMark) return std::string_view::npos;
  // The last "=" counts, and an earlier one belongs to the pattern: in "A=B=C" the separator is at
  // 3.
  return line.rfind(kSeparator);
}

std::vector<Token> TokensOfLine(std::string_view line) {
  std::vector<Token> tokens;
  if (line.empty()) return tokens;
  if (line.front() == kCommentMark) {
    tokens.push_back({TokenKind::kComment, 0, line.size()});
    return tokens;
  }
  const std::size_t separator = SeparatorOf(line);
  const std::size_t pattern_end = separator == std::string_view::npos ? line.size() : separator;
  for (std::size_t i = 0; i < pattern_end; ++i) {
    if (line[i] == ' ' || line[i] == '\t') continue;
    const bool bracket = line[i] == '(' || line[i] == ')';
    tokens.push_back({bracket ? TokenKind::kBracket : TokenKind::kPattern, i, 1});
  }
  if (separator == std::string_view::npos) return tokens;
  tokens.push_back({TokenKind::kSeparator, separator, 1});
  // The pronunciation, read as the compiler reads it: two letters are one
  // pair, whatever follows.
  for (std::size_t i = separator + 1; i < line.size();) {
    const char c = UpperCase(line[i]);
    // The '\0' stands for the end of the line and cannot pair: a pronunciation "ABC" gives one
    // pair and then the single letter C.
    const char d = i + 1 < line.size() ? UpperCase(line[i + 1]) : '\0';
    if (IsCapital(c) && IsCapital(d)) {
      tokens.push_back(
          {PhonemeCode(c, d) != 0 ? TokenKind::kPhoneme : TokenKind::kUnknownPair, i, 2});
      i += 2;
      continue;
    }
    if (c != ' ') {
      const TokenKind kind = IsCapital(c)             ? TokenKind::kLetter
                             : (c >= '0' && c <= '9') ? TokenKind::kDigit
                                                      : TokenKind::kPunctuation;
      tokens.push_back({kind, i, 1});
    }
    ++i;
  }
  return tokens;
}

}  // namespace syllabra::lsp
