#include "driver/command_hints.h"

#include <string>

#include "driver/mode_table.h"
#include "text/quoted.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

// Besides the modes of the table, what a user may have written with one
// dash. "-help" is "/H", which shows the usage text, and needs no hint.
constexpr std::string_view kVersionOption = "--version";

}  // namespace

std::string ModeMeant(std::string_view argument) {
  // Turns away a lone "-" and a word that already has two dashes; the size test comes first so
  // that both indexes are valid.
  if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return {};
  // Built in steps: g++ 12 at -O3 misreads "-" + text as an overlapping copy.
  std::string word(1, '-');
  // The argument brings its own dash, so "-check" becomes "--CHECK". Both sides are upper-cased
  // for the comparison, but the name is returned as the table spells it.
  word += UpperCased(std::string(argument));
  for (const ModeRow& mode : ModeTable()) {
    if (word == UpperCased(std::string(mode.name))) return std::string(mode.name);
  }
  if (word == UpperCased(std::string(kVersionOption))) return std::string(kVersionOption);
  return {};
}

std::string MissingSourceNote(std::string_view argument) {
  if (const std::string mode = ModeMeant(argument); !mode.empty()) {
    return "did you mean " + Quoted(mode) + "?";
  }
  if (argument.find('=') != std::string_view::npos &&
      argument.find('(') == std::string_view::npos) {
    return "immediate mode needs a rule with a \"(\", such as '(A)NODE=AE'; without one, the "
           "argument is a source file name";
  }
  return {};
}

std::string IgnoredArgumentMessage(std::string_view argument) {
  return "argument 3 " + Quoted(argument) +
         " is not an option and is ignored; a file name that holds blanks or commas can be "
         "typed at the prompt";
}

std::string CaseAmbiguityMessage(std::string_view what, std::string_view name,
                                 const std::vector<NameLookup::Match>& matches,
                                 std::string_view taken) {
  if (matches.size() < 2) return {};
  std::string message = std::string(what) + " " + Quoted(name) + " stands for " +
                        std::to_string(matches.size()) +
                        " files that differ only in case: " + Quoted(matches.front().name) +
                        " is " + std::string(taken) + ", not ";
  for (std::size_t i = 1; i < matches.size(); ++i) {
    // Four matches a, b, c and d end in "not 'b', 'c' or 'd'": nothing before the first, " or "
    // before the last.
    if (i > 1) message += i + 1 == matches.size() ? " or " : ", ";
    message += Quoted(matches[i].name);
  }
  return message;
}

}  // namespace syllabra
