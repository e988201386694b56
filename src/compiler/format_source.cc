/*
 * Rebuilds a source text line by line, compiling each rule on its own and listing the compiled
 * bytes back as source, so that a new form derives from what the rule means to the compiler and
 * not from its spelling. The two formatting functions share one line walker and one compile step,
 * and differ only in how they choose the listed form. A rule that yields no new form falls back to
 * its written text, so one bad rule does not stop the rest. A separate function gives the compiled
 * rules themselves, with failures turned into text.
 */
#include "compiler/format_source.h"

#include <optional>
#include <string>
#include <utility>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

// Compiles one rule alone; raises its syntax error or error 14.
std::string CompileAlone(std::string_view rule, CompileContext& context) {
  // A new store for each call keeps earlier rules from using up the room this one needs.
  TextStore store;
  std::string buffer;
  // The compiled text is a view into the local buffer, so it must be copied before the buffer
  // goes.
  return std::string(CompileExceptionInto(rule, buffer, context, store));
}

// One rule compiled, to be listed in a new form; nothing when it is to
// stay as written.
std::optional<std::string> CompiledToList(
    std::string_view rule, std::string_view file, std::size_t line_number,
    const std::function<void(const RuleSyntaxError&)>& on_error) {
  CompileContext context;
  context.place = {std::string(file), line_number};
  try {
    return CompileAlone(rule, context);
  } catch (const RuleSyntaxError& error) {
    if (on_error) on_error(error);
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): a line no store holds stays
  }
  return std::nullopt;
}

// Writes each line of `source` as `rewrite` gives it (nothing keeps it as
// written), every line end the file's first one.
std::string RewriteLines(
    std::string_view source,
    const std::function<std::optional<std::string>(const SourceTextLine&)>& rewrite) {
  std::string text;
  std::string first_line_end;
  ForEachSourceLine(source, [&](const SourceTextLine& line) {
    const auto formatted = IsRuleLine(line.text) ? rewrite(line) : std::nullopt;
    text += formatted ? std::string_view(*formatted) : line.text;
    // A last line without an end gets none added.
    if (line.end.empty() || line.end.front() == kEndOfFileMark) {
      text += line.end;  // the end mark and all that follows it, as they stand
      return;
    }
    // The first end met sets the pattern even when it closes a comment or an empty line.
    if (first_line_end.empty()) first_line_end = line.end;
    text += first_line_end;
  });
  return text;
}

bool WithinBound(std::size_t length, std::size_t written, RuleLengthBound bound) {
  return bound == RuleLengthBound::kNoLonger ? length <= written : length == written;
}

}  // namespace

std::string FormatSource(std::string_view source, std::string_view file, ListingStyle style,
                         const std::function<void(const RuleSyntaxError&)>& on_error) {
  return RewriteLines(source, [&](const SourceTextLine& line) -> std::optional<std::string> {
    const auto compiled = CompiledToList(line.text, file, line.number, on_error);
    if (!compiled) return std::nullopt;
    // A compiled rule that the lister cannot write also stays as written, but `on_error` hears
    // nothing of it.
    return ListRule(*compiled, style).source;
  });
}

FittedSource FormatSourceToFit(std::string_view source, std::string_view file,
                               RuleLengthBound bound,
                               const std::function<void(const RuleSyntaxError&)>& on_error) {
  FittedSource fitted;
  fitted.text = RewriteLines(source, [&](const SourceTextLine& line) -> std::optional<std::string> {
    const auto compiled = CompiledToList(line.text, file, line.number, on_error);
    if (!compiled) return std::nullopt;
    auto readable = ListRule(*compiled, ListingStyle::kReadable).source;
    if (!readable || WithinBound(readable->size(), line.text.size(), bound)) return readable;
    // Counted before the shortest form is tried, so a rule that ends up as written counts too.
    ++fitted.rules_not_readable;
    auto shortest = ListRule(*compiled, ListingStyle::kShortest).source;
    // For a rule of 20 bytes with a readable form of 24 and a shortest of 19, kNoLonger takes the
    // shortest, while kSameLength keeps the line as written.
    if (shortest && WithinBound(shortest->size(), line.text.size(), bound)) return shortest;
    return std::nullopt;
  });
  return fitted;
}

std::vector<CompiledRule> CompileEachRule(std::string_view source) {
  std::vector<CompiledRule> rules;
  ForEachSourceLine(source, [&](const SourceTextLine& source_line) {
    const std::string_view line = source_line.text;
    if (!IsRuleLine(line)) return;
    // Made anew for each rule, since a compile sets the foreign flag but never clears it, and
    // declared outside the try so that the flag can be read after a failure.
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
