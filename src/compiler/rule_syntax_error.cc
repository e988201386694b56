/*
 * Turns one RuleSyntaxError into the texts and data that report it: the fixed report, and a
 * diagnostic built from message, excerpt, edit and note. The functions keep no state and read only
 * the error, mostly by switching on its reason. LineNote is asked first by both Notes and
 * SyntaxErrorFix, so a line that was probably not meant as a rule gets that explanation and no
 * edit. Columns in the error are 1-based, while ranges and edits are 0-based with the end
 * excluded.
 */
#include "compiler/rule_syntax_error.h"

#include <algorithm>
#include <string_view>

#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"
#include "text/line_end.h"
#include "text/quoted.h"
#include "text/upper_case.h"
#include "text/utf8.h"

namespace syllabra {
namespace {

// The upper-cased byte of the rule at the 1-based `column`, or 0 past its end.
char UpperAt(const std::string& rule, std::size_t column) {
  // The 0 for a column outside the rule is no capital, so MayStandAlone rejects it and callers
  // need no bounds test of their own.
  return column >= 1 && column <= rule.size() ? UpperCase(rule[column - 1]) : '\0';
}

// The phoneme names, in table order, whose letter at `index` (0 or 1) is `letter`.
std::string NamesWith(char letter, std::size_t index) {
  std::string names;
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    const std::string_view name = kPhonemeTable.substr(entry, 2);
    // Steps of three keep `index` inside the name, away from the code. For 'X' at index 1 this
    // gathers "AX DX IX KX NX PX TX"; for 'Q' at either index it gathers nothing.
    if (name[index] != letter) continue;
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

// Why a line that was not meant as a rule is read as one: a byte order
// mark before the first line, blanks before a comment's ";" or a line of
// blanks alone, which only an empty line or one beginning with ";" is not;
// and a ";" in the pronunciation, which does not begin a comment there.
// Each is said before any note on the rule's syntax, which it makes moot.
std::string LineNote(const RuleSyntaxError& error) {
  const std::string& rule = error.rule();
  const SourcePlace& place = error.place();
  if (place.line == 1 && place.file != kCommandLineFile && rule.starts_with(kUtf8ByteOrderMark)) {
    return "the file begins with a UTF-8 byte order mark, which is part of its first line; "
           "remove it (compile --check --fix does)";
  }
  const std::size_t first = rule.find_first_not_of(" \t");
  // Must come before the next test, which indexes the rule with `first`.
  if (first == std::string::npos) {
    return "the line holds only blanks and tabs, which makes it a rule; an empty line holds "
           "nothing";
  }
  if (rule[first] == kCommentMark && first > 0) {
    return "a comment must begin in column 1; here blanks or tabs stand before its \";\"";
  }
  // Only these two reasons place the fault after the "="; a bracket fault lies before the
  // pronunciation is read, so a ";" there explains nothing.
  const bool in_pronunciation =
      error.reason() == SyntaxReason::kUnknownPair || error.reason() == SyntaxReason::kLoneLetter;
  const std::size_t separator = SeparatorOf(rule);
  if (in_pronunciation && separator != std::string::npos) {
    const std::size_t comment = rule.find(kCommentMark, separator);
    // `comment` is 0-based and the column 1-based, hence the + 1: only a ";" before the fault
    // counts. In "(A)=EY ;QQ" the ";" is in column 8 and the fault in 9, so the note is given; in
    // "(A)=Q ;x" the fault in column 5 comes first, and it is not.
    if (comment != std::string::npos && comment + 1 < error.column()) {
      return "a comment is a whole line that begins with \";\"; after the \"=\" a \";\" is "
             "part of the pronunciation";
    }
  }
  return {};
}

// The notes that say the fix where it is certain; none where it is not.
std::string Notes(const RuleSyntaxError& error) {
  if (std::string note = LineNote(error); !note.empty()) return note;
  const std::size_t column = error.column();
  const char first = UpperAt(error.rule(), column);
  switch (error.reason()) {
    case SyntaxReason::kUnknownPair: {
      const char second = UpperAt(error.rule(), column + 1);
      // The same test as in SyntaxErrorFix, so the note and the edit agree: "BK" gives "B K". "CK"
      // fails it, since C cannot stand alone, and gets the names that begin with C instead.
      if (MayStandAlone(first) && MayStandAlone(second)) {
        return "two letters written together are read as one phoneme name; write \"" +
               std::string(1, first) + " " + std::string(1, second) + "\"";
      }
      const std::string names = NamesWith(first, 0);
      // A first letter such as B or Q begins no name in the table, so a pair like "BC" gets no
      // note rather than an empty list.
      if (names.empty()) return {};
      return "phoneme names that begin with " + Quoted(std::string(1, first), '"') + ": " + names;
    }
    case SyntaxReason::kLoneLetter: {
      const std::string letter = Quoted(std::string(1, first), '"');
      const std::string begins = NamesWith(first, 0);
      const std::string ends = NamesWith(first, 1);
      // Tested before the two one-sided cases, which would otherwise print an empty list. Q ends
      // here, C and J only begin names, and X only ends them.
      if (begins.empty() && ends.empty()) return "no phoneme name holds " + letter;
      if (ends.empty()) return letter + " only begins a phoneme name: " + begins;
      if (begins.empty()) return letter + " only ends a phoneme name: " + ends;
      return "phoneme names with " + letter + ": " + begins + " " + ends;
    }
    case SyntaxReason::kNoSeparator:
      return "the pronunciation part is missing: write \"=\" and the phoneme names after the "
             "pattern";
    default:
      return {};
  }
}

}  // namespace

std::string SyntaxErrorSentence(const RuleSyntaxError& error) {
  return "Exception #" + std::to_string(error.exception_number()) + ":  " + error.rule();
}

std::string SyntaxErrorReport(const RuleSyntaxError& error) {
  // The first line end closes whatever line is open, such as the progress line.
  std::string report = "\r\nINVALID SYNTAX\r\n\a";
  report += SyntaxErrorSentence(error);
  report += kLineEnd;
  return report;
}

std::string SyntaxErrorMessage(const RuleSyntaxError& error) {
  // Upper-cased as the compiler reads it, so a fault at "bk" is reported as "BK".
  const char letter = UpperAt(error.rule(), error.column());
  switch (error.reason()) {
    case SyntaxReason::kSecondOpening:
      return "a second \"(\": a rule has one part in brackets";
    case SyntaxReason::kClosingBeforeOpening:
      return "\")\" before any \"(\"";
    case SyntaxReason::kSecondClosing:
      return "a second \")\": a rule has one part in brackets";
    case SyntaxReason::kUnclosedBracket:
      return "\"(\" is never closed";
    case SyntaxReason::kNoBracket:
      return "no \"(\": the letters to pronounce stand in brackets";
    case SyntaxReason::kNoSeparator:
      return "no \"=\" after \")\"";
    case SyntaxReason::kUnknownPair:
      return Quoted(std::string{letter, UpperAt(error.rule(), error.column() + 1)}, '"') +
             " is not a phoneme name";
    case SyntaxReason::kLoneLetter:
      return Quoted(std::string(1, letter), '"') + " cannot stand alone";
  }
  // The switch has no default, so a compiler can warn when a new reason is left out; this line
  // serves only a value outside the enumeration.
  return "invalid syntax";
}

std::string SyntaxErrorDiagnostic(const RuleSyntaxError& error, DiagnosticStyle style) {
  const std::string place = DiagnosticPlace(error.place().file, error.place().line, error.column());
  std::string text = DiagnosticLine(place, Severity::kError, SyntaxErrorMessage(error), style);
  text += SourceExcerpt(error.rule(), error.column(), style);
  // The edit line goes right after the excerpt whose columns it refers to, and the note comes
  // last. The range start is 0-based, so 1 is added to give a column.
  if (const std::optional<SyntaxFix> fix = SyntaxErrorFix(error)) {
    text += FixItLine(error.rule(), fix->range.start + 1, fix->text, style);
  }
  const std::string note = Notes(error);
  if (!note.empty()) text += DiagnosticLine(place, Severity::kNote, note, style);
  return text;
}

std::string SyntaxErrorNote(const RuleSyntaxError& error) { return Notes(error); }

std::string_view SyntaxErrorCode(SyntaxReason reason) {
  switch (reason) {
    case SyntaxReason::kSecondOpening:
      return "second-opening-bracket";
    case SyntaxReason::kClosingBeforeOpening:
      return "closing-before-opening";
    case SyntaxReason::kSecondClosing:
      return "second-closing-bracket";
    case SyntaxReason::kUnclosedBracket:
      return "unclosed-bracket";
    case SyntaxReason::kNoBracket:
      return "no-bracket";
    case SyntaxReason::kNoSeparator:
      return "no-separator";
    case SyntaxReason::kUnknownPair:
      return "unknown-phoneme";
    case SyntaxReason::kLoneLetter:
      return "lone-letter";
  }
  return "syntax";
}

ByteRange SyntaxErrorRange(const RuleSyntaxError& error) {
  const std::string& rule = error.rule();
  // Column 0 is the constructor's default; subtracting from it would wrap the unsigned value
  // around.
  const std::size_t at = error.column() == 0 ? 0 : error.column() - 1;
  switch (error.reason()) {
    case SyntaxReason::kUnknownPair:
      return {at, std::min(at + 2, rule.size())};
    case SyntaxReason::kNoSeparator: {
      // The scan reports this fault at the end of the rule, where a range would be empty, so it
      // starts at the ")" instead: "(A)EY" gives 2 to 5.
      const std::size_t closing = rule.find(kClosingBracket);
      return {closing == std::string::npos ? 0 : closing, rule.size()};
    }
    case SyntaxReason::kNoBracket:
      return {0, rule.size()};
    case SyntaxReason::kUnclosedBracket:
      return {at, rule.size()};
    default:
      return {at, std::min(at + 1, rule.size())};
  }
}

std::optional<SyntaxFix> SyntaxErrorFix(const RuleSyntaxError& error) {
  if (error.reason() != SyntaxReason::kUnknownPair || !LineNote(error).empty()) return std::nullopt;
  const std::size_t column = error.column();
  // Passing both tests also proves that the column is at least 1 and that a byte follows it, which
  // the subtraction and the indexing below rely on.
  if (!MayStandAlone(UpperAt(error.rule(), column)) ||
      !MayStandAlone(UpperAt(error.rule(), column + 1))) {
    return std::nullopt;
  }
  const std::string& rule = error.rule();
  // Takes the bytes as written, not upper-cased, so the edit only adds a blank: in "(a)=bk" with
  // column 5, bytes 4 to 6 become "b k".
  return SyntaxFix{{column - 1, column + 1},
                   std::string(1, rule[column - 1]) + " " + std::string(1, rule[column])};
}

}  // namespace syllabra
