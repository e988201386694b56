#include "compiler/compile_exception.h"

#include <cstddef>

#include "compiler/phoneme_table.h"
#include "compiler/rule_syntax_error.h"
#include "compiler/upper_case.h"

namespace syllabra {
namespace {

constexpr char kSeparatorMark = 'e';
constexpr char kTerminator = ';';

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsForeign(char c) { return static_cast<unsigned char>(c) > 127; }

// Letters that can only stand as part of a phoneme pair.
bool NeedsPartner(char c) { return c == 'C' || c == 'J' || c == 'Q' || c == 'X'; }

class RuleCompiler {
 public:
  RuleCompiler(const std::string& incoming, CompileContext& context)
      : incoming_(incoming), context_(context) {}

  std::string Compile(std::string text) {
    text = UpperCased(std::move(text));
    if (text.empty()) return text;
    if (text == "C") return text + kTerminator;

    ScanBrackets(text);
    const std::size_t separator = text.rfind('=');
    std::string compiled = text.substr(0, separator);
    compiled += kSeparatorMark;
    Translate(std::string_view(text).substr(separator + 1), separator + 2, compiled);
    compiled += kTerminator;
    return compiled;
  }

 private:
  // `column` is the 1-based byte of the rule as written.
  [[noreturn]] void Reject(std::size_t column, SyntaxReason reason) const {
    throw RuleSyntaxError(context_.current_exception_index + 1, incoming_, context_.place, column,
                          reason);
  }

  // Checks that exactly one "(" and then one ")" come before the first "="
  // that follows the ")". Characters after that "=" are never looked at.
  void ScanBrackets(const std::string& text) {
    enum class State { kBeforeBracket, kInBracket, kAfterBracket };
    State state = State::kBeforeBracket;
    std::size_t opening = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (IsForeign(c)) context_.foreign_characters = true;
      switch (c) {
        case '(':
          if (state != State::kBeforeBracket) Reject(i + 1, SyntaxReason::kSecondOpening);
          state = State::kInBracket;
          opening = i + 1;
          break;
        case ')':
          if (state == State::kBeforeBracket) Reject(i + 1, SyntaxReason::kClosingBeforeOpening);
          if (state == State::kAfterBracket) Reject(i + 1, SyntaxReason::kSecondClosing);
          state = State::kAfterBracket;
          break;
        case '=':
          if (state == State::kAfterBracket) return;
          break;
        default:
          break;
      }
    }
    switch (state) {
      case State::kBeforeBracket:
        Reject(1, SyntaxReason::kNoBracket);
      case State::kInBracket:
        Reject(opening, SyntaxReason::kUnclosedBracket);
      case State::kAfterBracket:
        Reject(text.size() + 1, SyntaxReason::kNoSeparator);
    }
  }

  // Translates the pronunciation left to right, once: phoneme pairs become
  // their codes, a lone blank between phonemes goes, two blanks become one.
  // `first_column` is the column of the pronunciation's first byte in the rule.
  void Translate(std::string_view pronunciation, std::size_t first_column, std::string& out) const {
    std::size_t i = 0;
    while (i < pronunciation.size()) {
      const char c = pronunciation[i];
      const bool has_next = i + 1 < pronunciation.size();
      const char d = has_next ? pronunciation[i + 1] : '\0';
      if (c == ' ') {
        if (has_next && d == ' ') {
          out += *LookupPhoneme("  ");
          i += 2;
        } else {
          if (!has_next) out += c;  // a blank at the very end remains
          i += 1;
        }
      } else if (IsCapital(c) && has_next && IsCapital(d)) {
        const auto code = LookupPhoneme(pronunciation.substr(i, 2));
        if (!code) Reject(first_column + i, SyntaxReason::kUnknownPair);
        out += *code;
        i += 2;
      } else if (NeedsPartner(c)) {
        Reject(first_column + i, SyntaxReason::kLoneLetter);
      } else {
        out += c;
        i += 1;
      }
    }
  }

  const std::string& incoming_;
  CompileContext& context_;
};

}  // namespace

void CompileException(std::string& rule, CompileContext& context, TextStore& store) {
  // The report shows the rule exactly as given, so a copy is held throughout.
  const StoredText incoming(store, rule);
  rule = RuleCompiler(incoming.value(), context).Compile(std::move(rule));
}

}  // namespace syllabra
