#include "compiler/rule_syntax_error.h"

#include <string_view>

#include "base/upper_case.h"
#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"

namespace syllabra {
namespace {

// The upper-cased byte of the rule at the 1-based `column`, or 0 past its end.
char UpperAt(const std::string& rule, std::size_t column) {
  return column >= 1 && column <= rule.size() ? UpperCase(rule[column - 1]) : '\0';
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

// The phoneme names, in table order, whose letter at `index` (0 or 1) is `letter`.
std::string NamesWith(char letter, std::size_t index) {
  std::string names;
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    const std::string_view name = kPhonemeTable.substr(entry, 2);
    if (name[index] != letter) continue;
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

// The notes that say the fix where it is certain; none where it is not.
std::string Notes(const RuleSyntaxError& error) {
  const std::size_t column = error.column();
  const char first = UpperAt(error.rule(), column);
  switch (error.reason()) {
    case SyntaxReason::kUnknownPair: {
      const char second = UpperAt(error.rule(), column + 1);
      if (MayStandAlone(first) && MayStandAlone(second)) {
        return "two letters written together are read as one phoneme name; write \"" +
               std::string(1, first) + " " + std::string(1, second) + "\"";
      }
      const std::string names = NamesWith(first, 0);
      if (names.empty()) return {};
      return "phoneme names that begin with " + Quoted(std::string(1, first)) + ": " + names;
    }
    case SyntaxReason::kLoneLetter: {
      const std::string letter = Quoted(std::string(1, first));
      const std::string begins = NamesWith(first, 0);
      const std::string ends = NamesWith(first, 1);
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

std::string SyntaxErrorReport(const RuleSyntaxError& error) {
  // The first line end closes whatever line is open, such as the progress line.
  std::string report = "\r\nINVALID SYNTAX\r\n\aException #";
  report += std::to_string(error.exception_number());
  report += ":  ";
  report += error.rule();
  report += "\r\n";
  return report;
}

std::string SyntaxErrorMessage(const RuleSyntaxError& error) {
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
      return Quoted(std::string{letter, UpperAt(error.rule(), error.column() + 1)}) +
             " is not a phoneme name";
    case SyntaxReason::kLoneLetter:
      return Quoted(std::string(1, letter)) + " cannot stand alone";
  }
  return "invalid syntax";
}

std::string SyntaxErrorDiagnostic(const RuleSyntaxError& error, DiagnosticStyle style) {
  const std::string place = DiagnosticPlace(error.place().file, error.place().line, error.column());
  std::string text = DiagnosticLine(place, Severity::kError, SyntaxErrorMessage(error), style);
  text += SourceExcerpt(error.rule(), error.column(), style);
  const std::string note = Notes(error);
  if (!note.empty()) text += DiagnosticLine(place, Severity::kNote, note, style);
  return text;
}

}  // namespace syllabra
