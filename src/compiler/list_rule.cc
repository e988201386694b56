#include "compiler/list_rule.h"

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"

namespace syllabra {
namespace {

ListedRule Problem(std::size_t position, std::string text) {
  ListedRule listed;
  listed.problem = std::move(text);
  listed.problem_position = position;
  return listed;
}

// Checks the pattern part as the compiler's bracket scan will see it,
// followed by the separator: one "(" and then one ")" before an "=".
// Gives the problem, if any; sets `foreign` for a byte above 127 the scan
// visits.
std::optional<ListedRule> CheckPattern(std::string_view pattern, bool& foreign) {
  if (!pattern.empty() && pattern.front() == kCommentMark) {
    return Problem(0, "the rule begins with \";\", which makes a source line a comment");
  }
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (EndsALine(pattern[i])) {
      return Problem(i, DescribeByte(pattern[i]) + " cannot stand in a source line");
    }
    if (IsLowerCase(pattern[i])) {
      return Problem(i, DescribeByte(pattern[i]) + " in the pattern is lower case");
    }
  }
  // The listing writes the "=" after the pattern, so a scan that ends
  // there has found what it needs.
  const BracketScan scan = ScanBrackets(pattern);
  foreign = scan.foreign;
  if (!scan.fault || *scan.fault == SyntaxReason::kNoSeparator) return std::nullopt;
  switch (*scan.fault) {
    case SyntaxReason::kSecondOpening:
      return Problem(scan.position, "a second \"(\" in the pattern");
    case SyntaxReason::kClosingBeforeOpening:
    case SyntaxReason::kSecondClosing:
      return Problem(scan.position, "a \")\" without its \"(\" in the pattern");
    default:
      return Problem(pattern.size(), "the pattern lacks a \"(\" and a \")\" before the separator");
  }
}

// Writes the pronunciation `codes` back in `style` onto `line`.
std::optional<ListedRule> WritePronunciation(std::string_view codes, std::size_t offset,
                                             ListingStyle style, std::string& line) {
  const bool readable = style == ListingStyle::kReadable;
  bool after_token = false;           // a name or character was written last
  bool after_single_capital = false;  // and it was a letter standing alone
  std::size_t i = 0;
  while (i < codes.size()) {
    const char c = codes[i];
    if (c == ' ') {
      // n blanks before a further character come from 2n, at the end from
      // 2n - 1 or 2n.
      std::size_t run = 0;
      while (i < codes.size() && codes[i] == ' ') ++run, ++i;
      const bool at_end = i == codes.size();
      line.append(2 * run - (at_end && !readable ? 1 : 0), ' ');
      after_token = after_single_capital = false;
      continue;
    }
    std::string_view token(&codes[i], 1);
    const auto name = PhonemeName(c);
    // A punctuation code also passes through the compiler as itself, so the
    // shortest form needs no name for it.
    if (name && (readable || IsLowerCase(c))) {
      token = *name;
    } else if (!name) {
      if (IsLowerCase(c)) return Problem(offset + i, DescribeByte(c) + " is no phoneme code");
      if (NeedsPartner(c)) {
        return Problem(offset + i,
                       DescribeByte(c) + " cannot stand alone, only as part of a phoneme name");
      }
      if (c == kSeparator) return Problem(offset + i, "an \"=\" cannot stand in a pronunciation");
      if (EndsALine(c)) {
        return Problem(offset + i, DescribeByte(c) + " cannot stand in a source line");
      }
    }
    // Two capitals side by side are always read as one phoneme name.
    const bool needs_blank = readable ? after_token : after_single_capital && IsCapital(token[0]);
    if (needs_blank) line += ' ';
    line += token;
    after_token = true;
    after_single_capital = token.size() == 1 && IsCapital(c);
    ++i;
  }
  return std::nullopt;
}

}  // namespace

std::string DescribeByte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  std::string text = "byte " + std::to_string(value);
  if (value == ' ') {
    text += " (blank)";
  } else if (value > ' ' && value < 127) {
    text += " ('";
    text += byte;
    text += "')";
  }
  return text;
}

ListedRule ListRule(std::string_view compiled, ListingStyle style) {
  ListedRule listed;
  if (compiled == "C;") {
    listed.source = "C";
    return listed;
  }
  if (compiled.empty()) return Problem(0, "an empty record");
  if (compiled.back() != kTerminator) {
    return Problem(compiled.size() - 1, "record without the \";\" terminator");
  }
  // The pattern is upper-cased and no phoneme code is "e", so the first "e"
  // is the one the compiler wrote.
  const std::size_t mark = compiled.find(kSeparatorMark);
  if (mark == std::string_view::npos) return Problem(0, "record without the separator mark \"e\"");
  const std::string_view pattern = compiled.substr(0, mark);
  const std::string_view codes = compiled.substr(mark + 1, compiled.size() - mark - 2);
  bool foreign = false;
  if (auto problem = CheckPattern(pattern, foreign)) return *problem;

  std::string line(pattern);
  line += kSeparator;
  if (auto problem = WritePronunciation(codes, mark + 1, style, line)) return *problem;

  // While a rule is compiled the store holds it three times: in its slot,
  // as the working copy and as the copy kept for the syntax error report.
  if (3 * TextStore::CostOfText(line.size()) > TextStore::kCapacity) {
    return Problem(0, "the rule is longer than the text store can hold while it is compiled");
  }
  // The compiler has the last word.
  TextStore store;
  CompileContext context;
  std::string again = line;
  CompileException(again, context, store);
  if (again != compiled) return Problem(0, "the rule does not compile back to the same bytes");
  listed.source = std::move(line);
  listed.foreign_characters = foreign;
  return listed;
}

}  // namespace syllabra
