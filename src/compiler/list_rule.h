#ifndef COMPILE_COMPILER_LIST_RULE_H_
#define COMPILE_COMPILER_LIST_RULE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace syllabra {

// How a pronunciation is written back.
enum class ListingStyle {
  // Phoneme names and single characters separated by one blank, two blanks
  // for each blank of the compiled text: "F OW N".
  kReadable,
  // Only the blanks the compiler needs (after a single letter that a
  // capital follows), the punctuation codes as the characters themselves,
  // and one blank less at the end: the shortest source of the rule.
  kShortest,
};

// A compiled rule written back as a source line.
struct ListedRule {
  // The line, when one compiles back to exactly the compiled rule.
  std::optional<std::string> source;
  // Otherwise why there is none, and the 0-based byte of the rule it is about.
  std::string problem;
  std::size_t problem_position = 0;
  // The rule holds a byte above 127 where the compiler turns on foreign
  // characters (in its pattern up to the first "=" after the ")").
  bool foreign_characters = false;
};

// The source line for `compiled`, a compiled rule without the CR that ends
// its record. The line is one that the source loader reads back as this one
// rule, and that CompileException turns into `compiled` again.
ListedRule ListRule(std::string_view compiled, ListingStyle style);

// "byte 102 ('f')": a byte as the problems name it.
std::string DescribeByte(char byte);

}  // namespace syllabra

#endif  // COMPILE_COMPILER_LIST_RULE_H_
