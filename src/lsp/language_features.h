#ifndef COMPILE_LSP_LANGUAGE_FEATURES_H_
#define COMPILE_LSP_LANGUAGE_FEATURES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace syllabra::lsp {

// What an editor asks of a source, answered over its lines as the
// synthesizer's bytes, with zero-based lines and byte columns. Nothing here
// knows the protocol.

// The text to show for the byte `column` of line `line`: a phoneme name's
// code, a single letter, the separator, or the compiled rule with its size
// in the text store and its number in the run. Nothing on a comment, an
// empty line or a blank.
std::optional<std::string> HoverText(const std::vector<std::string>& lines, std::size_t line,
                                     std::size_t column);

struct Completion {
  enum class Kind { kPhonemeName, kLetter };
  std::string label;
  std::string detail;
  Kind kind;
};

// What may be typed at byte `column` of `line`: in the pronunciation only,
// the phoneme names and the letters that may stand alone, filtered by the
// letter typed just before.
std::vector<Completion> CompletionsAt(std::string_view line, std::size_t column);

// The byte range a completion replaces: the letter typed before `column`
// when it begins a name, else none.
std::size_t CompletionStart(std::string_view line, std::size_t column);

struct Symbol {
  std::size_t line;
  std::string name;  // the rule's pattern part
};

// One symbol per rule, named by its pattern.
std::vector<Symbol> SymbolsOf(const std::vector<std::string>& lines);

// The line of the first earlier rule with the pattern part of line `line`.
std::optional<std::size_t> DefinitionOf(const std::vector<std::string>& lines, std::size_t line);

// Every rule line with the pattern part of line `line`, that one included.
std::vector<std::size_t> ReferencesOf(const std::vector<std::string>& lines, std::size_t line);

}  // namespace syllabra::lsp

#endif  // COMPILE_LSP_LANGUAGE_FEATURES_H_
