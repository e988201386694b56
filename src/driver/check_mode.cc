#include "driver/check_mode.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "driver/command_hints.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/unattended_console.h"
#include "errors/diagnostic.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"
#include "output/exception_table.h"
#include "output/file_kinds.h"
#include "output/source_line_reader.h"

namespace syllabra {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The kinds of warning, each named as gcc names its own, and turned off
// with "-Wno-" and the name.
enum class WarningKind { kDuplicateRule, kConflictingRule, kByteOrderMark, kAmbiguousCase };

constexpr std::array<std::string_view, 4> kWarningNames = {"duplicate-rule", "conflicting-rule",
                                                           "byte-order-mark", "ambiguous-case"};

std::string_view NameOf(WarningKind kind) { return kWarningNames.at(static_cast<int>(kind)); }

// Which kinds of warning are given.
struct WarningSwitches {
  std::array<bool, kWarningNames.size()> on = {true, true, true, true};
  bool Given(WarningKind kind) const { return on.at(static_cast<int>(kind)); }
};

// Reads the flags that stand between "--check" and the first source:
// "-w", "-Wno-KIND" and "-WKIND"; "--" ends them. Gives the index of the
// first source, or nothing after reporting a flag it does not know.
std::optional<std::size_t> ReadFlags(const std::vector<std::string>& arguments,
                                     WarningSwitches& switches, Console& console,
                                     DiagnosticStyle style) {
  std::size_t k = 1;
  for (; k < arguments.size(); ++k) {
    const std::string& flag = arguments[k];
    if (flag == "--") return k + 1;
    if (flag.size() < 2 || flag[0] != '-') break;
    if (flag == "-w") {
      switches.on.fill(false);
      continue;
    }
    const bool off = flag.starts_with("-Wno-");
    const std::string_view name = std::string_view(flag).substr(off ? 5 : 2);
    const auto* known = std::find(kWarningNames.begin(), kWarningNames.end(), name);
    if (flag.starts_with("-W") && known != kWarningNames.end()) {
      switches.on.at(static_cast<std::size_t>(known - kWarningNames.begin())) = !off;
      continue;
    }
    std::string message = "unknown flag '" + flag + "' for --check; the flags are -w, ";
    for (const std::string_view kind : kWarningNames) {
      message += "-Wno-" + std::string(kind) + ", ";
    }
    message += "and -- before a source whose name begins with \"-\"";
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError, message, style));
    return std::nullopt;
  }
  return k;
}

struct SourceRule {
  std::size_t line;
  std::string text;
};

struct Tally {
  int errors = 0;
  int warnings = 0;
  bool unreadable = false;
};

// A diagnostic held until its source is checked, so that each source's
// diagnostics come in line order.
struct Finding {
  std::size_t line;
  std::string text;
};

std::string Counted(int count, std::string_view word) {
  std::string text = std::to_string(count) + " " + std::string(word);
  if (count != 1) text += 's';
  return text;
}

// Checks one source and holds its diagnostics until WriteFindings.
class SourceCheck {
 public:
  SourceCheck(Platform& platform, Tally& tally, const WarningSwitches& switches,
              DiagnosticStyle style)
      : platform_(platform),
        console_(platform.console()),
        tally_(tally),
        switches_(switches),
        style_(style) {}

  // The store is charged as in the run "compile NAME" with Enter at the
  // object prompt: the argument list, the table, the two names, the lines.
  void Check(const std::string& argument) {
    ArgumentList arguments(store_);
    ExceptionTable table(store_);
    arguments.Add(argument, IsRootedPath(platform_.path_syntax(), argument));
    // Every prompt answered with Enter, so that the names take the room
    // they take in a compile run that asks for nothing.
    UnattendedConsole silent;
    const FileNames names = SettleFileNames(arguments, kPlainExtension, platform_.path_syntax(),
                                            platform_.name_lookup(), silent, store_);
    const std::string& source = names.source.value();
    const std::string ambiguity = CaseAmbiguityMessage(
        "source file", source, platform_.name_lookup().Matches(source), "read");
    if (!ambiguity.empty()) Warning(WarningKind::kAmbiguousCase, 0, kProgramName, ambiguity, {});
    Load(source, table);
    CompileRules(table);
  }

  // Writes what the check found so far, in line order; the order of finding
  // stands among the findings of one line.
  void WriteFindings() {
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    std::string text;
    for (const Finding& finding : findings_) text += finding.text;
    findings_.clear();
    if (!text.empty()) console_.WriteDiagnostic(text);
  }

 private:
  void Load(const std::string& source_name, ExceptionTable& table) {
    const auto file = platform_.files().OpenForReading(source_name);
    file_ = file->name().empty() ? source_name : file->name();
    SourceLineReader reader(*file);
    std::string line;
    std::size_t line_number = 0;
    while (!reader.AtEnd()) {
      ++line_number;
      if (!load_limit_ && table.full()) {
        Limit(kExceptionLimitExceeded, line_number);
        load_limit_ = true;
      }
      // A line longer than the whole store fits in no run: the rest of it
      // changes no finding, so it is passed over, not held.
      bool cut = false;
      reader.ReadLineCut(line, TextStore::kCapacity + 1, cut);
      if (line_number == 1 && line.starts_with(kByteOrderMark)) {
        Warning(WarningKind::kByteOrderMark, 1, DiagnosticPlace(file_, 1, 1),
                "the file begins with a UTF-8 byte order mark, which is read as part of the "
                "first line",
                SourceExcerpt(line, 1, style_));
      }
      const bool is_rule = IsRuleLine(line);
      if (!load_limit_) {
        StoredText& slot = table.slot(table.count());
        slot.Assign({});
        if (line.size() > store_.LongestFittingText()) {
          Limit(kOutOfTextStore, line_number);
          load_limit_ = true;
        } else {
          slot.Assign(line);
          if (is_rule) table.KeepNextSlot(line_number);
        }
      }
      if (is_rule) rules_.push_back({line_number, line});
    }
    file->Close();
  }

  // Each rule on its own. Up to the first limit the rules are compiled in
  // the table, charging the store as the compile run does; after it, and for
  // the rules that never reached the table, in a store of their own.
  void CompileRules(ExceptionTable& table) {
    bool store_limit = load_limit_;
    for (std::size_t k = 0; k < rules_.size(); ++k) {
      const SourceRule& rule = rules_[k];
      CompileContext context;
      context.current_exception_index = static_cast<int>(k);
      context.place = {file_, rule.line};
      std::string compiled;
      bool compiled_in_table = false;
      syntax_reported_ = false;
      if (!store_limit) {
        compiled_in_table = CompileInTable(table.slot(k), context, compiled);
        if (!compiled_in_table && failed_on_store_) store_limit = true;
      }
      if (!compiled_in_table && !syntax_reported_) CompileAlone(rule.text, context, compiled);
      if (!compiled.empty()) Compare(k, compiled);
    }
  }

  // A compile as the run's; false when it fails, after reporting why.
  bool CompileInTable(StoredText& slot, CompileContext& context, std::string& compiled) {
    failed_on_store_ = false;
    syntax_reported_ = false;
    // The check must go on past a failed rule, so it takes the failure here
    // where the compile run would end.
    try {
      const StoredText working_copy(store_, slot.value());
      std::string text = working_copy.value();
      CompileException(text, context, store_);
      slot.Assign(text);
      compiled = std::move(text);
      return true;
    } catch (const RuleSyntaxError& error) {
      SyntaxError(error);
      syntax_reported_ = true;
    } catch (const FatalError& error) {
      Limit(error.number(), context.place.line);
      failed_on_store_ = true;
    }
    return false;
  }

  void CompileAlone(const std::string& rule, CompileContext& context, std::string& compiled) {
    TextStore own_store;
    std::string text = rule;
    try {
      CompileException(text, context, own_store);
      compiled = std::move(text);
    } catch (const RuleSyntaxError& error) {
      SyntaxError(error);
    } catch (const FatalError&) {
      // A rule longer than the whole store: its limit is reported already.
    }
  }

  // Warns of a rule given before, or of a pattern given before with
  // another pronunciation.
  void Compare(std::size_t index, const std::string& compiled) {
    const SourceRule& rule = rules_[index];
    // The mark is the one small "e" of a compiled rule; "C;" has none and
    // stands whole for its pattern.
    const std::size_t mark = compiled.find(kSeparatorMark);
    const std::string pattern = compiled.substr(0, mark);
    const std::string pronunciation = mark == std::string::npos ? "" : compiled.substr(mark + 1);
    const auto [first, is_new] = patterns_.try_emplace(pattern, index, pronunciation);
    if (is_new) return;
    const auto& [first_index, first_pronunciation] = first->second;
    const SourceRule& first_rule = rules_[first_index];
    const bool same = first_pronunciation == pronunciation;
    const std::string message = same ? "the same rule as on line " + std::to_string(first_rule.line)
                                     : "\"" + pattern +
                                           "\" is given another pronunciation than on line " +
                                           std::to_string(first_rule.line);
    const std::string_view note = same ? "first written here" : "the first pronunciation is here";
    Warning(same ? WarningKind::kDuplicateRule : WarningKind::kConflictingRule, rule.line,
            DiagnosticPlace(file_, rule.line, 1), message,
            SourceExcerpt(rule.text, 1, style_) +
                DiagnosticLine(DiagnosticPlace(file_, first_rule.line, 1), Severity::kNote, note,
                               style_) +
                SourceExcerpt(first_rule.text, 1, style_));
  }

  void SyntaxError(const RuleSyntaxError& error) {
    ++tally_.errors;
    findings_.push_back({error.place().line, SyntaxErrorDiagnostic(error, style_)});
  }

  void Limit(int error, std::size_t at_line) {
    ++tally_.errors;
    const SourcePlace place{file_, at_line};
    findings_.push_back({at_line, DiagnosticLine(DiagnosticPlace(file_, at_line), Severity::kError,
                                                 LimitMessage(error, place), style_)});
  }

  // A warning of `kind` at `place`, on `line` (0 for the whole file), with
  // the name of its kind after the message and `details` after that: the
  // excerpt and notes. Nothing when that kind is turned off.
  void Warning(WarningKind kind, std::size_t line, std::string_view place,
               const std::string& message, const std::string& details) {
    if (!switches_.Given(kind)) return;
    ++tally_.warnings;
    findings_.push_back(
        {line, DiagnosticLine(place, Severity::kWarning,
                              message + " [-W" + std::string(NameOf(kind)) + "]", style_) +
                   details});
  }

  Platform& platform_;
  Console& console_;
  Tally& tally_;
  const WarningSwitches& switches_;
  const DiagnosticStyle style_;
  std::vector<Finding> findings_;
  TextStore store_;
  std::string file_;
  std::vector<SourceRule> rules_;
  // The compiled pattern part: the rule it first stands in and its
  // compiled pronunciation there.
  std::map<std::string, std::pair<std::size_t, std::string>> patterns_;
  bool load_limit_ = false;
  bool failed_on_store_ = false;
  bool syntax_reported_ = false;
};

}  // namespace

int RunCheckMode(Platform& platform) {
  Console& console = platform.console();
  const DiagnosticStyle style = console.StyleOfDiagnostics();
  const std::vector<std::string> arguments = platform.Arguments();
  WarningSwitches switches;
  const std::optional<std::size_t> first_source = ReadFlags(arguments, switches, console, style);
  if (!first_source) return kCheckUnreadable;
  if (*first_source >= arguments.size()) {
    console.WriteDiagnostic(DiagnosticLine(
        kProgramName, Severity::kError, "--check needs the names of the sources to check", style));
    return kCheckUnreadable;
  }
  Tally tally;
  for (std::size_t i = *first_source; i < arguments.size(); ++i) {
    if (arguments[i].empty()) {
      ++tally.errors;
      console.WriteDiagnostic(DiagnosticLine(
          kProgramName, Severity::kError,
          "argument " + std::to_string(i + 1) + " is an empty source file name", style));
      continue;
    }
    SourceCheck check(platform, tally, switches, style);
    // A source that cannot be read is reported after what was found in it
    // so far, and the others are still checked.
    try {
      check.Check(arguments[i]);
      check.WriteFindings();
    } catch (const FatalError& error) {
      ++tally.errors;
      if (error.kind() == ErrorKind::kHostFailure) tally.unreadable = true;
      check.WriteFindings();
      console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, style));
    }
  }
  if (tally.errors + tally.warnings > 0) {
    std::string summary;
    if (tally.errors > 0) summary += Counted(tally.errors, "error");
    if (tally.errors > 0 && tally.warnings > 0) summary += " and ";
    if (tally.warnings > 0) summary += Counted(tally.warnings, "warning");
    summary += " in " + Counted(static_cast<int>(arguments.size() - *first_source), "file");
    console.WriteDiagnostic(summary + "\n");
  }
  if (tally.unreadable) return kCheckUnreadable;
  return tally.errors > 0 ? kCheckFoundErrors : kCheckClean;
}

}  // namespace syllabra
