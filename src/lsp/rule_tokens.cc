/*
 * Splits one source line into classified stretches, leaning on the compiler's grammar functions to
 * tell comments, separators and sounds apart. A line that is no rule becomes a single comment
 * token. In a rule, the pattern is cut byte by byte up to the separator, and what follows is
 * scanned sound by sound.
 */
#include "lsp/rule_tokens.h"

#include "compiler/rule_grammar.h"

namespace syllabra::lsp {

std::size_t SeparatorOfLine(std::string_view line) {
  if (!IsRuleLine(line) || IsLoneC(line)) return std::string_view::npos;
  return SeparatorOf(line);
}

std::vector<Token> TokensOfLine(std::string_view line) {
  std::vector<Token> tokens;
  if (line.empty()) return tokens;
  if (!IsRuleLine(line)) {
    tokens.push_back({TokenKind::kComment, 0, line.size()});
    return tokens;
  }
  const std::size_t separator = SeparatorOfLine(line);
  // Without a separator the whole line counts as pattern, so the rule "C" gives one pattern token.
  const std::size_t pattern_end = separator == std::string_view::npos ? line.size() : separator;
  for (std::size_t i = 0; i < pattern_end; ++i) {
    if (line[i] == ' ' || line[i] == '\t') continue;
    const bool bracket = line[i] == kOpeningBracket || line[i] == kClosingBracket;
    tokens.push_back({bracket ? TokenKind::kBracket : TokenKind::kPattern, i, 1});
  }
  if (separator == std::string_view::npos) return tokens;
  tokens.push_back({TokenKind::kSeparator, separator, 1});
  const std::size_t first = separator + 1;
  ForEachSound(line.substr(first), [&](const Sound& sound) {
    // Sounds are counted from the byte after the separator: with the separator at 4, a sound at 2
    // starts at byte 7 of the line.
    const std::size_t start = first + sound.start;
    switch (sound.kind) {
      case SoundKind::kPhoneme:
        tokens.push_back({TokenKind::kPhoneme, start, sound.length});
        break;
      case SoundKind::kUnknownPair:
        tokens.push_back({TokenKind::kUnknownPair, start, sound.length});
        break;
      case SoundKind::kLoneLetter:
        tokens.push_back({TokenKind::kLoneLetter, start, sound.length});
        break;
      case SoundKind::kBlankCode:
      case SoundKind::kBlank:
        break;
      case SoundKind::kCharacter: {
        const char c = sound.code;
        // A space can arrive as a character too, and is dropped here so that it does not end up as
        // punctuation.
        if (c == ' ') break;
        const TokenKind kind = IsCapital(c)             ? TokenKind::kLetter
                               : (c >= '0' && c <= '9') ? TokenKind::kDigit
                                                        : TokenKind::kPunctuation;
        tokens.push_back({kind, start, 1});
        break;
      }
    }
    return true;  // past an error too, so that the rest of the line is shown
  });
  return tokens;
}

}  // namespace syllabra::lsp
