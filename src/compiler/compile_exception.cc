#include "compiler/compile_exception.h"

#include <cstddef>
#include <string_view>

#include "base/upper_case.h"
#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"

namespace syllabra {
namespace {

// Compiles one rule into a buffer, reading the rule as given and upper-casing
// it on the way, so that a rejected rule is still there unchanged for its
// report.
class RuleCompiler {
 public:
  RuleCompiler(std::string_view incoming, CompileContext& context)
      : incoming_(incoming), context_(context) {}

  // Writes the compiled rule to `out`, which has room for one character more
  // than the rule, and gives its length.
  std::size_t Compile(char* out) {
    if (incoming_.empty()) return 0;
    if (incoming_.size() == 1 && UpperCase(incoming_[0]) == 'C') {
      out[0] = 'C';
      out[1] = kTerminator;
      return 2;
    }

    const BracketScan scan = ScanBrackets(incoming_);
    if (scan.foreign) context_.foreign_characters = true;
    if (scan.fault) Reject(scan.position + 1, *scan.fault);
    const std::size_t separator = incoming_.rfind(kSeparator);
    for (std::size_t i = 0; i < separator; ++i) out[i] = UpperCase(incoming_[i]);
    out[separator] = kSeparatorMark;
    std::size_t length =
        Translate(incoming_.substr(separator + 1), separator + 2, out, separator + 1);
    out[length++] = kTerminator;
    return length;
  }

 private:
  // `column` is the 1-based byte of the rule as written.
  [[noreturn]] void Reject(std::size_t column, SyntaxReason reason) const {
    throw RuleSyntaxError(context_.current_exception_index + 1, std::string(incoming_),
                          context_.place, column, reason);
  }

  // Translates the pronunciation left to right, once, into `out` from
  // `length` on: phoneme pairs become their codes, a lone blank between
  // phonemes goes, two blanks become one. Gives the length written so far.
  // `first_column` is the column of the pronunciation's first byte in the rule.
  std::size_t Translate(std::string_view pronunciation, std::size_t first_column, char* out,
                        std::size_t length) const {
    const std::size_t size = pronunciation.size();
    std::size_t i = 0;
    while (i < size) {
      const char c = UpperCase(pronunciation[i]);
      const bool has_next = i + 1 < size;
      const char d = has_next ? UpperCase(pronunciation[i + 1]) : '\0';
      if (c == ' ') {
        if (has_next && d == ' ') {
          out[length++] = PhonemeCode(' ', ' ');
          i += 2;
        } else {
          if (!has_next) out[length++] = c;  // a blank at the very end remains
          i += 1;
        }
      } else if (IsCapital(c) && has_next && IsCapital(d)) {
        const char code = PhonemeCode(c, d);
        if (code == 0) Reject(first_column + i, SyntaxReason::kUnknownPair);
        out[length++] = code;
        i += 2;
      } else if (NeedsPartner(c)) {
        Reject(first_column + i, SyntaxReason::kLoneLetter);
      } else {
        out[length++] = c;
        i += 1;
      }
    }
    return length;
  }

  std::string_view incoming_;
  CompileContext& context_;
};

}  // namespace

void CompileException(std::string& rule, CompileContext& context, TextStore& store) {
  std::string buffer;
  rule.assign(CompileExceptionInto(rule, buffer, context, store));
}

std::string_view CompileExceptionInto(std::string_view rule, std::string& buffer,
                                      CompileContext& context, TextStore& store) {
  // The report shows the rule exactly as given, so a copy is held throughout.
  // The rule itself is left unchanged while it compiles, which makes it that
  // copy; only its room is charged.
  const TextCharge incoming(store, TextStore::CostOfText(rule.size()));
  if (buffer.size() <= rule.size()) buffer.resize(rule.size() + 1);
  const std::size_t length = RuleCompiler(rule, context).Compile(buffer.data());
  return {buffer.data(), length};
}

}  // namespace syllabra
