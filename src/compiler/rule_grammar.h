#ifndef COMPILE_COMPILER_RULE_GRAMMAR_H_
#define COMPILE_COMPILER_RULE_GRAMMAR_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "compiler/rule_syntax_error.h"

namespace syllabra {

// The facts of the rule language that the compiler, the lister and the
// checker all read rules by.

// The source text: a line ends at CR LF, CR or LF, and a Ctrl-Z ends the
// file wherever it stands.
inline constexpr char kEndOfFileMark = 26;
inline constexpr bool EndsALine(char c) { return c == '\r' || c == '\n' || c == kEndOfFileMark; }
// A line beginning with it is a comment.
inline constexpr char kCommentMark = ';';
// Every other line but an empty one is a rule.
inline constexpr bool IsRuleLine(std::string_view line) {
  return !line.empty() && line.front() != kCommentMark;
}

// A line of a source held whole in memory: its text, its 1-based number,
// where it starts, and what follows it: its line end, or a Ctrl-Z with all
// after it, or nothing at the very end.
struct SourceTextLine {
  std::string_view text;
  std::size_t number = 0;
  std::size_t start = 0;
  std::string_view end;
};

// Calls `each` with every line of `source` up to a Ctrl-Z, cut as the
// source loader cuts a file; a line end at the very end begins no further
// line.
template <typename Each>
constexpr void ForEachSourceLine(std::string_view source, Each each) {
  SourceTextLine line;
  while (line.start < source.size()) {
    const std::string_view rest = source.substr(line.start);
    std::size_t length = 0;
    while (length < rest.size() && !EndsALine(rest[length])) ++length;
    const std::string_view after = rest.substr(length);
    std::size_t end_length = 0;
    if (!after.empty()) {
      end_length = after.front() == kEndOfFileMark ? after.size()
                   : after.starts_with("\r\n")     ? 2
                                                   : 1;
    }
    line.text = rest.substr(0, length);
    line.end = after.substr(0, end_length);
    ++line.number;
    each(line);
    line.start += length + end_length;
  }
}

// The rule: the pattern, "=", the pronunciation. The compiler writes the
// "=" that ends the pattern as a small "e", which no phoneme code is, and
// ends the compiled rule with ";".
inline constexpr char kSeparator = '=';
inline constexpr char kSeparatorMark = 'e';
inline constexpr char kTerminator = ';';

inline constexpr bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
inline constexpr bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }
// A byte above 127 in the pattern turns on the synthesizer's foreign
// characters.
inline constexpr bool IsForeign(char c) { return static_cast<unsigned char>(c) > 127; }
// Letters that stand only as the first or last letter of a phoneme name,
// never alone in a pronunciation.
inline constexpr bool NeedsPartner(char c) { return c == 'C' || c == 'J' || c == 'Q' || c == 'X'; }
// The letters that may stand alone in a pronunciation.
inline constexpr bool MayStandAlone(char c) { return IsCapital(c) && !NeedsPartner(c); }

// Where the bracket scan of a rule stopped.
struct BracketScan {
  // Why the rule is malformed, if it is; kNoSeparator when the text ends
  // after a well-formed bracket.
  std::optional<SyntaxReason> fault;
  // The 0-based byte the fault is at; for kUnclosedBracket the "(".
  std::size_t position = 0;
  // The "=" that ends the pattern, when there is no fault.
  std::size_t separator = 0;
  // A byte above 127 stands among the bytes scanned.
  bool foreign = false;
};

// Scans `rule` for exactly one "(" and then one ")" before the first "="
// that follows the ")". The bytes after that "=" are never looked at.
constexpr BracketScan ScanBrackets(std::string_view rule) {
  enum class State { kBeforeBracket, kInBracket, kAfterBracket };
  State state = State::kBeforeBracket;
  BracketScan scan;
  std::size_t opening = 0;
  const auto fail = [&scan](SyntaxReason reason, std::size_t position) {
    scan.fault = reason;
    scan.position = position;
    return scan;
  };
  for (std::size_t i = 0; i < rule.size(); ++i) {
    const char c = rule[i];
    if (IsForeign(c)) scan.foreign = true;
    if (c == '(') {
      if (state != State::kBeforeBracket) return fail(SyntaxReason::kSecondOpening, i);
      state = State::kInBracket;
      opening = i;
    } else if (c == ')') {
      if (state == State::kBeforeBracket) return fail(SyntaxReason::kClosingBeforeOpening, i);
      if (state == State::kAfterBracket) return fail(SyntaxReason::kSecondClosing, i);
      state = State::kAfterBracket;
    } else if (c == kSeparator && state == State::kAfterBracket) {
      scan.separator = i;
      return scan;
    }
  }
  switch (state) {
    case State::kBeforeBracket:
      return fail(SyntaxReason::kNoBracket, 0);
    case State::kInBracket:
      return fail(SyntaxReason::kUnclosedBracket, opening);
    case State::kAfterBracket:
      break;
  }
  return fail(SyntaxReason::kNoSeparator, rule.size());
}

}  // namespace syllabra

#endif  // COMPILE_COMPILER_RULE_GRAMMAR_H_
