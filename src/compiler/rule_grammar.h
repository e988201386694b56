#ifndef COMPILE_COMPILER_RULE_GRAMMAR_H_
#define COMPILE_COMPILER_RULE_GRAMMAR_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "compiler/phoneme_table.h"
#include "text/upper_case.h"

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

// The rule: the pattern with one part in brackets, "=", the pronunciation.
// The compiler writes the "=" that ends the pattern as a small "e", which
// no phoneme code is, and ends the compiled rule with ";".
inline constexpr char kOpeningBracket = '(';
inline constexpr char kClosingBracket = ')';
inline constexpr char kSeparator = '=';
inline constexpr char kSeparatorMark = 'e';
inline constexpr char kTerminator = ';';
// The one rule that is no pattern: "C" alone (in either case) compiles to
// itself.
inline constexpr bool IsLoneC(std::string_view rule) {
  return rule.size() == 1 && UpperCase(rule.front()) == 'C';
}

// The "=" that begins the pronunciation is the rule's last: the pattern
// part may hold others. npos in a rule without one.
constexpr std::size_t SeparatorOf(std::string_view rule) { return rule.rfind(kSeparator); }

// Why a rule is malformed.
enum class SyntaxReason {
  kSecondOpening,         // a "(" inside or after the bracket
  kClosingBeforeOpening,  // a ")" before any "("
  kSecondClosing,         // a ")" after the bracket was closed
  kUnclosedBracket,       // a "(" that no ")" follows
  kNoBracket,             // no "(" at all
  kNoSeparator,           // no "=" after the ")"
  kUnknownPair,           // two capitals that name no phoneme
  kLoneLetter,            // a C, J, Q or X that begins no phoneme name
};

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
  // Where the scan ended when there is no fault: the first "=" after the
  // ")". The foreign-character test covers the bytes up to it.
  std::size_t scan_end = 0;
  // The "=" that begins the pronunciation when there is no fault: the
  // rule's last (SeparatorOf), at or after `scan_end`.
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
    if (c == kOpeningBracket) {
      if (state != State::kBeforeBracket) return fail(SyntaxReason::kSecondOpening, i);
      state = State::kInBracket;
      opening = i;
    } else if (c == kClosingBracket) {
      if (state == State::kBeforeBracket) return fail(SyntaxReason::kClosingBeforeOpening, i);
      if (state == State::kAfterBracket) return fail(SyntaxReason::kSecondClosing, i);
      state = State::kAfterBracket;
    } else if (c == kSeparator && state == State::kAfterBracket) {
      scan.scan_end = i;
      scan.separator = SeparatorOf(rule);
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

// What the compiler reads one element of a pronunciation as.
enum class SoundKind {
  kPhoneme,      // two capitals that name a phoneme
  kUnknownPair,  // two capitals that name none: a syntax error
  kLoneLetter,   // a C, J, Q or X alone: a syntax error
  kBlankCode,    // two blanks: the blank's code
  kBlank,        // one blank between names: dropped
  kCharacter,    // any other byte, upper-cased, and a blank at the very end
};

// One element: its kind, its bytes in the pronunciation, and the byte the
// compiled rule holds for it (none for a blank dropped or an error).
struct Sound {
  SoundKind kind;
  std::size_t start;
  std::size_t length;
  char code;
};

// Reads `pronunciation` as the compiler does, left to right and once, and
// tells `each` every element in turn, while it gives true.
template <typename Each>
constexpr void ForEachSound(std::string_view pronunciation, Each each) {
  const std::size_t size = pronunciation.size();
  std::size_t i = 0;
  while (i < size) {
    const char c = UpperCase(pronunciation[i]);
    const bool has_next = i + 1 < size;
    const char d = has_next ? UpperCase(pronunciation[i + 1]) : '\0';
    if (c == ' ' && has_next && d == ' ') {
      if (!each(Sound{SoundKind::kBlankCode, i, 2, PhonemeCode(' ', ' ')})) return;
      i += 2;
    } else if (c == ' ') {
      if (!each(Sound{has_next ? SoundKind::kBlank : SoundKind::kCharacter, i, 1, c})) return;
      i += 1;
    } else if (IsCapital(c) && has_next && IsCapital(d)) {
      const char code = PhonemeCode(c, d);
      if (!each(Sound{code != 0 ? SoundKind::kPhoneme : SoundKind::kUnknownPair, i, 2, code}))
        return;
      i += 2;
    } else if (NeedsPartner(c)) {
      if (!each(Sound{SoundKind::kLoneLetter, i, 1, 0})) return;
      i += 1;
    } else {
      if (!each(Sound{SoundKind::kCharacter, i, 1, c})) return;
      i += 1;
    }
  }
}

}  // namespace syllabra

#endif  // COMPILE_COMPILER_RULE_GRAMMAR_H_
