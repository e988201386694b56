// Any bytes as one rule through CompileException, once with a fresh text
// store and once with a store filled up to just around the rule's room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/phoneme_table.h"
#include "compiler/rule_syntax_error.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "fuzz/fuzz_check.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

struct Compiled {
  std::string text;
  bool foreign_characters = false;
};
struct Rejected {
  RuleSyntaxError error;
};
struct Raised {
  int number = 0;
};
using Outcome = std::variant<Compiled, Rejected, Raised>;

bool IsForeign(char c) { return static_cast<unsigned char>(c) > 127; }

// The compilation as the synthesizer's documentation describes it: one text
// edited in place under a cursor, with blanks deleted and pairs replaced.
// Gives nothing for a syntax error.
std::optional<Compiled> ModelCompile(const std::string& rule) {
  std::string t = UpperCased(rule);
  Compiled result;
  if (t.empty()) return result;
  if (t == "C") {
    result.text = "C;";
    return result;
  }
  int state = 0;
  bool stopped = false;
  for (std::size_t i = 0; i < t.size() && !stopped; ++i) {
    if (IsForeign(t[i])) result.foreign_characters = true;
    if (t[i] == '(') {
      if (state != 0) return std::nullopt;
      state = 1;
    } else if (t[i] == ')') {
      if (state != 1) return std::nullopt;
      state = 2;
    } else if (t[i] == '=' && state == 2) {
      stopped = true;
    }
  }
  if (!stopped) return std::nullopt;
  std::size_t cursor = t.rfind('=');
  t[cursor++] = 'e';
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  while (cursor < t.size()) {
    const char c = t[cursor];
    const bool last = cursor + 1 == t.size();
    const char d = last ? '\0' : t[cursor + 1];
    if (c == ' ' && !last && d == ' ') {
      t.replace(cursor, 2, 1, *LookupPhoneme("  "));
      ++cursor;
    } else if (c == ' ' && last) {
      ++cursor;
    } else if (c == ' ') {
      t.erase(cursor, 1);
    } else if (capital(c) && !last && capital(d)) {
      const auto code = LookupPhoneme(t.substr(cursor, 2));
      if (!code) return std::nullopt;
      t.replace(cursor, 2, 1, *code);
      ++cursor;
    } else if (c == 'C' || c == 'J' || c == 'Q' || c == 'X') {
      return std::nullopt;
    } else {
      ++cursor;
    }
  }
  result.text = t + ';';
  return result;
}

Outcome Compile(const std::string& rule, int index, TextStore& store) {
  CompileContext context;
  context.current_exception_index = index;
  const std::size_t used_before = store.used();
  std::string text = rule;
  Outcome outcome = Raised{};
  try {
    CompileException(text, context, store);
    outcome = Compiled{text, context.foreign_characters};
  } catch (const RuleSyntaxError& error) {
    outcome = Rejected{error};
  } catch (const FatalError& error) {
    outcome = Raised{error.number()};
  }
  // Whatever the outcome, the working copies have given their room back.
  FUZZ_CHECK(store.used() == used_before);
  return outcome;
}

void CheckCompiled(const std::string& rule, const Compiled& compiled) {
  const std::string& text = compiled.text;
  if (rule.empty()) {
    FUZZ_CHECK(text.empty());
    FUZZ_CHECK(!compiled.foreign_characters);
    return;
  }
  if (UpperCased(rule) == "C") {
    FUZZ_CHECK(text == "C;");
    FUZZ_CHECK(!compiled.foreign_characters);
    return;
  }
  FUZZ_CHECK(text.size() >= 2 && text.back() == ';');
  FUZZ_CHECK(text.size() <= rule.size() + 1);
  // The whole rule is upper-cased first and no phoneme code is "e", so the
  // separator mark is the one lower-case "e".
  FUZZ_CHECK(std::count(text.begin(), text.end(), 'e') == 1);
  // The separator is the last "=" of the rule; everything before it is the
  // pattern part, upper-cased and otherwise unchanged.
  const std::size_t separator = rule.rfind('=');
  FUZZ_CHECK(separator != std::string::npos);
  FUZZ_CHECK(text.compare(0, separator, UpperCased(rule.substr(0, separator))) == 0);
  FUZZ_CHECK(text[separator] == 'e');
  // The pronunciation holds no "=" (it follows the last one), and C, J, Q
  // and X never stand in it alone: each was the first or second letter of
  // a pair that became its code.
  const std::string pronunciation = text.substr(separator + 1, text.size() - separator - 2);
  FUZZ_CHECK(pronunciation.find_first_of("=CJQX") == std::string::npos);
  // A CR is an ordinary character to the translation: it is no blank and no
  // capital, so it passes through in both parts, and no phoneme code is a
  // CR. A compiled rule therefore holds exactly the CRs of its rule: none
  // for a rule from a source file (a CR ends the line there), and any that
  // the command line gave in immediate mode.
  FUZZ_CHECK(std::count(text.begin(), text.end(), '\r') ==
             std::count(rule.begin(), rule.end(), '\r'));
  // The bracket scan sees at least everything before the first "(", and
  // nothing after the separator.
  const std::size_t open = rule.find('(');
  if (std::any_of(rule.begin(), rule.begin() + static_cast<std::ptrdiff_t>(open), IsForeign)) {
    FUZZ_CHECK(compiled.foreign_characters);
  }
  if (compiled.foreign_characters) {
    FUZZ_CHECK(std::any_of(rule.begin(), rule.begin() + static_cast<std::ptrdiff_t>(separator),
                           IsForeign));
  }
}

// Checks one outcome against the store's room before the call.
void CheckOutcome(const std::string& rule, int index, std::size_t free_before,
                  const Outcome& outcome) {
  const bool fits = TextStore::CostOfText(rule.size()) <= free_before;
  if (const auto* raised = std::get_if<Raised>(&outcome)) {
    // Error 14 is the one fatal error, and only for a rule that cannot fit.
    FUZZ_CHECK(raised->number == kOutOfTextStore);
    FUZZ_CHECK(!fits);
    return;
  }
  FUZZ_CHECK(fits);
  const std::optional<Compiled> model = ModelCompile(rule);
  if (const auto* rejected = std::get_if<Rejected>(&outcome)) {
    FUZZ_CHECK(!model);
    FUZZ_CHECK(rejected->error.rule() == rule);  // exactly as given
    FUZZ_CHECK(rejected->error.exception_number() == index + 1);
    FUZZ_CHECK(!rule.empty() && UpperCased(rule) != "C");
    return;
  }
  const Compiled& compiled = std::get<Compiled>(outcome);
  FUZZ_CHECK(model && model->text == compiled.text);
  FUZZ_CHECK(model->foreign_characters == compiled.foreign_characters);
  CheckCompiled(rule, compiled);
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  if (a.index() != b.index()) return false;
  if (const auto* compiled = std::get_if<Compiled>(&a)) {
    const auto& other = std::get<Compiled>(b);
    return compiled->text == other.text && compiled->foreign_characters == other.foreign_characters;
  }
  if (const auto* rejected = std::get_if<Rejected>(&a)) {
    const auto& other = std::get<Rejected>(b);
    return rejected->error.rule() == other.error.rule() &&
           rejected->error.exception_number() == other.error.exception_number();
  }
  return std::get<Raised>(a).number == std::get<Raised>(b).number;
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using syllabra::TextStore;
  const std::string rule(reinterpret_cast<const char*>(data), size);
  const int index = static_cast<int>(size % 2001);

  TextStore fresh;
  const syllabra::Outcome first = syllabra::Compile(rule, index, fresh);
  syllabra::CheckOutcome(rule, index, TextStore::kCapacity, first);

  // The same rule in a store with room for one byte less than the rule
  // needs, exactly enough, or one byte more.
  const std::size_t cost = TextStore::CostOfText(rule.size());
  const std::size_t slack = size == 0 ? 0 : data[0] % 3;
  if (cost == 0 || cost - 1 + slack > TextStore::kCapacity) return 0;
  const std::size_t room = cost - 1 + slack;
  TextStore tight;
  tight.Take(TextStore::kCapacity - room);
  const syllabra::Outcome second = syllabra::Compile(rule, index, tight);
  syllabra::CheckOutcome(rule, index, room, second);
  if (room >= cost) FUZZ_CHECK(syllabra::SameOutcome(first, second));
  return 0;
}
