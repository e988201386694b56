#include "output/format_source.h"

#include <optional>
#include <string>
#include <utility>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

// Calls `each` with every line of `source` and its 1-based number, up to a
// Ctrl-Z; gives what follows the last line: its line end, or the Ctrl-Z
// and all after it.
template <typename Each>
void ForEachLine(std::string_view source, Each each) {
  std::size_t line_number = 0;
  while (!source.empty()) {
    std::size_t end = 0;
    while (end < source.size() && !EndsALine(source[end])) ++end;
    std::string_view rest = source.substr(end);
    std::string_view line_end;
    if (!rest.empty() && rest.front() == kEndOfFileMark) {
      line_end = rest;
    } else if (!rest.empty()) {
      line_end = rest.substr(0, rest.starts_with("\r\n") ? 2 : 1);
    }
    each(source.substr(0, end), ++line_number, line_end);
    source.remove_prefix(end + line_end.size());
  }
}

// Compiles one rule alone; raises its syntax error or error 14.
std::string CompileAlone(std::string_view rule, CompileContext& context) {
  // A new store for each call, so error 14 depends on this rule and not on what earlier ones used.
  TextStore store;
  std::string buffer;
  return std::string(CompileExceptionInto(rule, buffer, context, store));
}

// The readable form of one rule, or nothing when it is to stay as written.
std::optional<std::string> Formatted(std::string_view rule, std::string_view file,
                                     std::size_t line_number, ListingStyle style,
                                     const std::function<void(const RuleSyntaxError&)>& on_error) {
  CompileContext context;
  context.place = {std::string(file), line_number};
  try {
    // An empty result from the lister also keeps the line as written, without a call to
    // `on_error`.
    return ListRule(CompileAlone(rule, context), style).source;
  } catch (const RuleSyntaxError& error) {
    if (on_error) on_error(error);
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): a line no store holds stays
  }
  return std::nullopt;
}

}  // namespace

std::string FormatSource(std::string_view source, std::string_view file, ListingStyle style,
                         const std::function<void(const RuleSyntaxError&)>& on_error) {
  std::string text;
  std::string first_line_end;
  ForEachLine(source, [&](std::string_view line, std::size_t number, std::string_view end) {
    const auto formatted =
        IsRuleLine(line) ? Formatted(line, file, number, style, on_error) : std::nullopt;
    text += formatted ? std::string_view(*formatted) : line;
    if (end.empty() || end.front() == kEndOfFileMark) {
      text += end;  // the end mark and all that follows it, as they stand
      return;
    }
    if (first_line_end.empty()) first_line_end = end;
    text += first_line_end;
  });
  return text;
}

std::vector<CompiledRule> CompileEachRule(std::string_view source) {
  std::vector<CompiledRule> rules;
  ForEachLine(source, [&](std::string_view line, std::size_t /*number*/, std::string_view) {
    if (!IsRuleLine(line)) return;
    CompileContext context;
    CompiledRule rule;
    try {
      rule.compiled = CompileAlone(line, context);
    } catch (const RuleSyntaxError& error) {
      rule.compiled = "error at " + std::to_string(error.column()) + ": " + std::string(line);
    } catch (const FatalError&) {
      rule.compiled = "beyond the store: " + std::string(line);
    }
    rule.foreign_characters = context.foreign_characters;
    rules.push_back(std::move(rule));
  });
  return rules;
}

}  // namespace syllabra
