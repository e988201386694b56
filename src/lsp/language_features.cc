/*
 * Answers the editor's hover, completion, symbol, definition and reference requests from the lines
 * of a rule file. Lines and columns count from 0, and columns are in bytes. Hover finds the token
 * under the column and explains it, or compiles the whole rule to show what is stored. Symbols,
 * definitions and references name or match rules by `PatternOf`, so rules that differ only in case
 * before the separator count as the same. Nothing is kept between calls.
 */
#include "lsp/language_features.h"

#include <string>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "errors/fatal_error.h"
#include "lsp/rule_tokens.h"
#include "text/hex_digits.h"
#include "text/limits.h"
#include "text/upper_case.h"

namespace syllabra::lsp {
namespace {

// The pattern part as the compiler keeps it: up to the separator, upper-cased.
std::optional<std::string> PatternOf(std::string_view line) {
  const std::size_t separator = SeparatorOfLine(line);
  if (separator == std::string_view::npos) return std::nullopt;
  return UpperCased(std::string(line.substr(0, separator)));
}

// A byte as text that shows it: itself when printable ASCII, else \xNN.
std::string Shown(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // The backquote and the backslash are escaped though printable: hover texts put the result
    // between backquotes, and a bare backslash would look like the start of an escape.
    if (b >= 0x20 && b < 0x7F && b != '`' && b != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      AppendHexDigits(shown, b);
    }
  }
  return shown;
}

std::string RuleHover(const std::vector<std::string>& lines, std::size_t line) {
  std::size_t number = 0;
  for (std::size_t i = 0; i <= line; ++i) number += IsRuleLine(lines[i]) ? 1 : 0;
  // A store of its own holds just this rule, so running out of room speaks of this rule's length
  // and not of what the others took.
  TextStore store;
  CompileContext context;
  context.current_exception_index = static_cast<int>(number) - 1;
  std::string buffer;
  try {
    const std::string_view compiled = CompileExceptionInto(lines[line], buffer, context, store);
    return "Exception #" + std::to_string(number) + ": `" + Shown(compiled) + "`, " +
           std::to_string(compiled.size() + kStoredTextOverhead) + " bytes of the text store";
  } catch (const RuleSyntaxError&) {
    return "Exception #" + std::to_string(number) + ": does not compile";
  } catch (const FatalError&) {
    return "Exception #" + std::to_string(number) + ": too long for the text store";
  }
}

}  // namespace

std::optional<std::string> HoverText(const std::vector<std::string>& lines, std::size_t line,
                                     std::size_t column) {
  if (line >= lines.size() || !IsRuleLine(lines[line])) return std::nullopt;
  const std::string& text = lines[line];
  for (const Token& token : TokensOfLine(text)) {
    // The end is exclusive: a token at 4 of length 2 takes columns 4 and 5. A column in no token
    // gives no hover.
    if (column < token.start || column >= token.start + token.length) continue;
    const std::string_view piece = std::string_view(text).substr(token.start, token.length);
    switch (token.kind) {
      case TokenKind::kPhoneme: {
        const std::string name = UpperCased(std::string(piece));
        const char code = PhonemeCode(name[0], name[1]);
        return "Phoneme " + name + ": code `" + Shown(std::string(1, code)) + "`, " +
               std::to_string(static_cast<unsigned char>(code));
      }
      case TokenKind::kUnknownPair:
        // The error is built for its message and not thrown. Its column counts from 1, hence the 1
        // added to `token.start`.
        return SyntaxErrorMessage(
            RuleSyntaxError(0, text, {}, token.start + 1, SyntaxReason::kUnknownPair));
      case TokenKind::kLoneLetter:
        return SyntaxErrorMessage(
            RuleSyntaxError(0, text, {}, token.start + 1, SyntaxReason::kLoneLetter));
      case TokenKind::kLetter:
        return "The letter " + UpperCased(std::string(piece)) + " passes through as it stands";
      case TokenKind::kSeparator:
        return "The separator: the pronunciation follows";
      default:
        return RuleHover(lines, line);
    }
  }
  return std::nullopt;
}

std::size_t CompletionStart(std::string_view line, std::size_t column) {
  const std::size_t separator = SeparatorOfLine(line);
  // Directly after the separator, or before it, no letter of a name can have been typed, so the
  // completion starts at the column itself.
  if (separator == std::string_view::npos || column <= separator + 1 || column > line.size()) {
    return column;
  }
  // A letter typed just before, that does not already end a pair, begins
  // the name being typed.
  std::size_t letters = 0;
  for (std::size_t i = column; i > separator + 1; --i) {
    const char c = UpperCase(line[i - 1]);
    if (c < 'A' || c > 'Z') break;
    ++letters;
  }
  // Pairs are counted from the start of the run of letters. After "AEK" the count is 3, so "K"
  // begins a name and the start is one column back; after "AE" it is 2, the pair is complete and a
  // new name starts at the column.
  return letters % 2 == 1 ? column - 1 : column;
}

std::vector<Completion> CompletionsAt(std::string_view line, std::size_t column) {
  std::vector<Completion> items;
  const std::size_t separator = SeparatorOfLine(line);
  // The column directly after the separator is let through: nothing is typed there yet, so every
  // name is offered.
  if (separator == std::string_view::npos || column <= separator || column > line.size()) {
    return items;
  }
  const std::size_t start = CompletionStart(line, column);
  const std::string typed = UpperCased(std::string(line.substr(start, column - start)));
  // The table is read in groups of three characters, two of the name and one of its code; the
  // bound keeps an incomplete group at the end from being read.
  for (std::size_t entry = 0; entry + 3 <= kPhonemeTable.size(); entry += 3) {
    const std::string name(kPhonemeTable.substr(entry, 2));
    if (name == "  " || !name.starts_with(typed)) continue;
    const char code = kPhonemeTable[entry + 2];
    items.push_back({name,
                     "code " + Shown(std::string(1, code)) + " (" +
                         std::to_string(static_cast<unsigned char>(code)) + ")",
                     Completion::Kind::kPhonemeName});
  }
  // Once a letter is typed, only names that begin with it are offered, since another single letter
  // would not continue it.
  if (typed.empty()) {
    for (char c = 'A'; c <= 'Z'; ++c) {
      if (!MayStandAlone(c)) continue;  // only in a pair
      items.push_back({std::string(1, c), "passes through", Completion::Kind::kLetter});
    }
  }
  return items;
}

std::vector<Symbol> SymbolsOf(const std::vector<std::string>& lines) {
  std::vector<Symbol> symbols;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsRuleLine(lines[i])) continue;
    // A rule line without a separator has no pattern and is listed by its whole text.
    symbols.push_back({i, PatternOf(lines[i]).value_or(lines[i])});
  }
  return symbols;
}

std::optional<std::size_t> DefinitionOf(const std::vector<std::string>& lines, std::size_t line) {
  if (line >= lines.size()) return std::nullopt;
  const auto pattern = PatternOf(lines[line]);
  if (!pattern) return std::nullopt;
  for (std::size_t i = 0; i < line; ++i) {
    if (IsRuleLine(lines[i]) && PatternOf(lines[i]) == pattern) return i;
  }
  return std::nullopt;
}

std::vector<std::size_t> ReferencesOf(const std::vector<std::string>& lines, std::size_t line) {
  std::vector<std::size_t> found;
  if (line >= lines.size()) return found;
  const auto pattern = PatternOf(lines[line]);
  if (!pattern) return found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // `pattern` holds a value here, so a line without a separator cannot match. The asked line is
    // not left out: if it is a rule, it is among the results.
    if (IsRuleLine(lines[i]) && PatternOf(lines[i]) == pattern) found.push_back(i);
  }
  return found;
}

}  // namespace syllabra::lsp
