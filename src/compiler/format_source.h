#ifndef COMPILE_COMPILER_FORMAT_SOURCE_H_
#define COMPILE_COMPILER_FORMAT_SOURCE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/list_rule.h"
#include "compiler/rule_syntax_error.h"

namespace syllabra {

// The canonical form of a source: each rule written as the lister writes
// its compiled text, so that it compiles to the same bytes; comment lines,
// empty lines, rules that do not compile, and a Ctrl-Z with all that
// follows it kept byte for byte; every line end the file's first one. No
// rule is moved. `on_error` is told of each rule that does not compile,
// its place in the file named `file`.
std::string FormatSource(std::string_view source, std::string_view file, ListingStyle style,
                         const std::function<void(const RuleSyntaxError&)>& on_error = {});

// How long a rule's new form may be against the rule as written.
enum class RuleLengthBound {
  kNoLonger,    // a run needs no more of the text store, at any point
  kSameLength,  // a run needs exactly as much of it, at every point
};

// The same, each rule written in the readable form where that keeps within
// `bound`, else in the shortest form where that does, else as written: the
// formatted text then never needs more of the text store than the source.
struct FittedSource {
  std::string text;
  std::size_t rules_not_readable = 0;  // rules in the shortest form or as written
};
FittedSource FormatSourceToFit(std::string_view source, std::string_view file,
                               RuleLengthBound bound,
                               const std::function<void(const RuleSyntaxError&)>& on_error = {});

// Each rule of `source` in file order, compiled alone as the check engine
// compiles it: its compiled text, or for a rule that does not compile, the
// reason; with whether it turns on foreign characters.
struct CompiledRule {
  std::string compiled;
  bool foreign_characters = false;

  friend bool operator==(const CompiledRule&, const CompiledRule&) = default;
};
std::vector<CompiledRule> CompileEachRule(std::string_view source);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_FORMAT_SOURCE_H_
