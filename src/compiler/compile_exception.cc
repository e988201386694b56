#include "compiler/compile_exception.h"

#include <cstddef>
#include <string_view>

#include "compiler/phoneme_table.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "text/upper_case.h"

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
  // than the rule, and gives its length; or nothing, and `fault()` says why.
  std::optional<std::size_t> Compile(char* out) {
    if (incoming_.empty()) return 0;
    if (IsLoneC(incoming_)) {
      out[0] = 'C';
      out[1] = kTerminator;
      return 2;
    }

    const BracketScan scan = ScanBrackets(incoming_);
    if (scan.foreign) context_.foreign_characters = true;
    if (scan.fault) {
      fault_ = SyntaxFault{scan.position + 1, *scan.fault};
      return std::nullopt;
    }
    const std::size_t separator = scan.separator;
    for (std::size_t i = 0; i < separator; ++i) out[i] = UpperCase(incoming_[i]);
    out[separator] = kSeparatorMark;
    std::size_t length =
        Translate(incoming_.substr(separator + 1), separator + 2, out, separator + 1);
    if (fault_) return std::nullopt;
    out[length++] = kTerminator;
    return length;
  }

  const std::optional<SyntaxFault>& fault() const { return fault_; }

 private:
  // Translates the pronunciation into `out` from `length` on: each element
  // as the grammar reads it becomes its byte, a blank between names none.
  // Gives the length written so far; stops at a fault. `first_column` is
  // the column of the pronunciation's first byte in the rule.
  std::size_t Translate(std::string_view pronunciation, std::size_t first_column, char* out,
                        std::size_t length) {
    ForEachSound(pronunciation, [&](const Sound& sound) {
      switch (sound.kind) {
        case SoundKind::kUnknownPair:
          fault_ = SyntaxFault{first_column + sound.start, SyntaxReason::kUnknownPair};
          return false;
        case SoundKind::kLoneLetter:
          fault_ = SyntaxFault{first_column + sound.start, SyntaxReason::kLoneLetter};
          return false;
        case SoundKind::kBlank:
          return true;
        case SoundKind::kPhoneme:
        case SoundKind::kBlankCode:
        case SoundKind::kCharacter:
          break;
      }
      out[length++] = sound.code;
      return true;
    });
    return length;
  }

  std::string_view incoming_;
  CompileContext& context_;
  std::optional<SyntaxFault> fault_;
};

}  // namespace

void CompileException(std::string& rule, CompileContext& context, TextStore& store) {
  std::string buffer;
  rule.assign(CompileExceptionInto(rule, buffer, context, store));
}

std::string_view CompileExceptionInto(std::string_view rule, std::string& buffer,
                                      CompileContext& context, TextStore& store) {
  const RuleCompiled outcome = CompileExceptionOrFault(rule, buffer, context, store);
  if (outcome.fault) throw SyntaxErrorOf(rule, *outcome.fault, context);
  return outcome.compiled;
}

RuleCompiled CompileExceptionOrFault(std::string_view rule, std::string& buffer,
                                     CompileContext& context, TextStore& store) {
  // The report shows the rule exactly as given, so a copy is held throughout.
  // The rule itself is left unchanged while it compiles, which makes it that
  // copy; only its room is charged.
  const TextCharge incoming(store, TextStore::CostOfText(rule.size()));
  if (buffer.size() <= rule.size()) buffer.resize(rule.size() + 1);
  RuleCompiler compiler(rule, context);
  const std::optional<std::size_t> length = compiler.Compile(buffer.data());
  if (!length) return {{}, compiler.fault()};
  return {{buffer.data(), *length}, std::nullopt};
}

RuleSyntaxError SyntaxErrorOf(std::string_view rule, const SyntaxFault& fault,
                              const CompileContext& context) {
  return RuleSyntaxError(context.current_exception_index + 1, std::string(rule), context.place,
                         fault.column, fault.reason);
}

}  // namespace syllabra
