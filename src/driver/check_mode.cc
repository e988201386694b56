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
#include "check/check_source.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "driver/command_hints.h"
#include "driver/command_line.h"
#include "driver/diagnostics_document.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/format_proof.h"
#include "driver/held_source.h"
#include "driver/source_rewrite.h"
#include "errors/diagnostic.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"
#include "object/file_kinds.h"
#include "platform/memory/text_input_file.h"
#include "platform/memory/unattended_console.h"
#include "source/exception_table.h"
#include "source/source_line_reader.h"

namespace syllabra {
namespace {

// The arguments and names of the run "compile NAME" with every prompt
// answered with Enter, charged to `store` as that run charges them while
// this is held.
struct RunNames {
  RunNames(Platform& platform, TextStore& store, const std::string& argument)
      : arguments(store),
        names((arguments.Add(argument, IsRootedPath(platform.path_syntax(), argument)),
               SettleFileNames(arguments, kPlainExtension, platform.path_syntax(),
                               platform.name_lookup(), silent, store))) {}
  ArgumentList arguments;
  UnattendedConsole silent;
  FileNames names;
};

struct Tally {
  int errors = 0;
  int warnings = 0;
  bool unreadable = false;
};

std::string Counted(int count, std::string_view word) {
  std::string text = std::to_string(count) + " " + std::string(word);
  if (count != 1) text += 's';
  return text;
}

// Checks one source, as the run "compile NAME" with Enter at the object
// prompt would load and compile it, and holds its findings until
// WriteFindings.
class SourceCheck {
 public:
  SourceCheck(Platform& platform, Tally& tally, const WarningSwitches& switches,
              DiagnosticStyle style)
      : platform_(platform),
        console_(platform.console()),
        tally_(tally),
        switches_(switches),
        style_(style) {}

  // The store is charged as in that run: the argument list, the table, the
  // two names, the lines. With SetFix the source's certain faults are
  // fixed in place, each told on standard error. With `text`, that is the
  // source's content (standard input, an editor's document), named as
  // given and not looked up on disk: its text is given back as fixed.
  std::string Check(const std::string& argument,
                    std::optional<std::string_view> text = std::nullopt) {
    const RunNames run(platform_, store_, argument);
    const std::string& source = run.names.source.value();
    if (text) {
      // Charged as that name would be in a compile run, all the same.
      file_ = argument;
      return CheckHeld(*text);
    }
    // A folder keeps its name, so that it is reported as one.
    const std::string opened =
        SourceNameOf(argument, platform_.path_syntax(), platform_.name_lookup());
    const std::string ambiguity = CaseAmbiguityMessage(
        "source file", source, platform_.name_lookup().Matches(source), "read");
    if (!fix_) {
      const auto file = platform_.files().OpenForReading(opened);
      StartCheck(source, file->name(), ambiguity);
      checker_->Check(*file);
      return {};
    }
    // To fix the source, it is held from the read to the rewrite.
    SourceRewrite rewrite(platform_.files(), opened);
    StartCheck(source, rewrite.spelled_name(), ambiguity);
    std::vector<MadeFix> made;
    const std::string fixed = CheckAndFix(rewrite.original(), made);
    if (fixed != rewrite.original()) rewrite.Replace(fixed);
    TellFixes(made);
    // What was fixed is counted no more: the check of the fixed text is.
    Recheck(fixed, ambiguity);
    return {};
  }

  // Checks, fixes the certain faults of the source in place, and reports
  // what remains.
  void SetFix(bool fix) { fix_ = fix; }

  CheckedSource TakeResult() {
    CheckedSource result;
    if (!checker_) return result;
    result.findings = checker_->TakeFindings();
    result.rules = checker_->rule_count();
    result.store_used = checker_->store_used();
    result.ram_used = checker_->ram_used();
    return result;
  }

  // Writes what the check found, in line order, or keeps it in `collected`
  // for a document of them all; once, when the check ended or failed.
  void WriteFindings(std::vector<FileFinding>* collected = nullptr) {
    if (!checker_) return;
    // Written a few dozen kilobytes at a time, whole diagnostics each: one
    // buffer, filled again, rather than one as large as them all.
    constexpr std::size_t kWrittenAtOnce = std::size_t{32} * 1024;
    std::string text;
    for (Finding& finding : checker_->TakeFindings()) {
      if (collected != nullptr) {
        collected->push_back({file_, std::move(finding)});
        continue;
      }
      AppendFindingDiagnostic(text, finding, file_, style_);
      if (text.size() >= kWrittenAtOnce) {
        console_.WriteDiagnostic(text);
        text.clear();
      }
    }
    tally_.errors += checker_->errors();
    tally_.warnings += checker_->warnings();
    if (!text.empty()) console_.WriteDiagnostic(text);
  }

 private:
  // Checks the held text of a source, fixing it as Check does; gives it
  // as fixed.
  std::string CheckHeld(std::string_view text) {
    if (!fix_) {
      Recheck(text, {});
      return std::string(text);
    }
    std::vector<MadeFix> made;
    std::string fixed = CheckAndFix(text, made);
    TellFixes(made);
    Recheck(fixed, {});
    return fixed;
  }

  // `text` checked and its certain faults fixed, each added to `made`, in
  // rounds until none is left: a rule's check stops at its first fault, so
  // each round finds the next one of every rule.
  std::string CheckAndFix(std::string_view text, std::vector<MadeFix>& made) {
    std::string fixed(text);
    for (;;) {
      checker_.emplace(store_, file_, switches_);
      TextInputFile input(fixed, file_);
      checker_->Check(input);
      const std::size_t made_before = made.size();
      std::string next = WithFixes(fixed, checker_->TakeFindings(), &made);
      if (made.size() == made_before) break;
      fixed = std::move(next);
    }
    if (const auto refusal = FixedRulesPastTheStore(text, fixed)) {
      console_.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError,
                                              file_ + ": no fix was made: " + *refusal, style_));
      made.clear();
      return std::string(text);
    }
    return fixed;
  }

  // Checks `text` for what it reports, with the warning `ambiguity` of its
  // name, if any.
  void Recheck(std::string_view text, const std::string& ambiguity) {
    checker_.emplace(store_, file_, switches_);
    if (!ambiguity.empty()) checker_->Warn(WarningKind::kAmbiguousCase, ambiguity);
    TextInputFile input(text, file_);
    checker_->Check(input);
  }

  // One note on standard error a fix made, in line order. Each round's
  // fixes stand after the earlier ones of their line, so every column is
  // one of the fixed text.
  void TellFixes(std::vector<MadeFix> made) {
    std::stable_sort(made.begin(), made.end(), [](const MadeFix& a, const MadeFix& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    std::string text;
    for (const MadeFix& fix : made) {
      // A fix that changes more than its line says what it changes.
      const std::string what =
          fix.title.empty() ? "wrote \"" + fix.now + "\" for \"" + fix.was + "\"" : fix.title;
      text += DiagnosticLine(DiagnosticPlace(file_, fix.line, fix.column), Severity::kNote,
                             "fixed: " + what, style_);
    }
    if (!text.empty()) console_.WriteDiagnostic(text);
  }

  // Starts the check of the opened source `source`, which the host spells
  // `spelled` (empty when it keeps no name of its own), with the warning
  // `ambiguity` of its name, if any.
  void StartCheck(const std::string& source, const std::string& spelled,
                  const std::string& ambiguity) {
    file_ = spelled.empty() ? source : spelled;
    checker_.emplace(store_, file_, switches_);
    if (!ambiguity.empty()) checker_->Warn(WarningKind::kAmbiguousCase, ambiguity);
  }

  Platform& platform_;
  Console& console_;
  Tally& tally_;
  const WarningSwitches& switches_;
  const DiagnosticStyle style_;
  TextStore store_;
  std::optional<SourceChecker> checker_;
  std::string file_;
  bool fix_ = false;
};

}  // namespace

CheckedSource CheckText(Platform& platform, const std::string& name, std::string_view text) {
  Tally tally;
  const WarningSwitches every_warning;
  SourceCheck check(platform, tally, every_warning, {});
  try {
    check.Check(name, text);
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): a name no store holds
  }
  return check.TakeResult();
}

std::unique_ptr<KeptCheck> StartKeptCheck(Platform& platform, const std::string& name) {
  TextStore store;
  try {
    const RunNames run(platform, store, name);
    return std::make_unique<KeptCheck>(name, store);
  } catch (const FatalError&) {  // a name no store holds: checked whole, to say so
    return nullptr;
  }
}

int RunCheckMode(Platform& platform, const ModeFlags& flags) {
  Console& console = platform.console();
  const DiagnosticStyle style = console.StyleOfDiagnostics();
  std::vector<FileFinding> collected;
  std::vector<FileFinding>* document =
      flags.diagnostics_format == DiagnosticsFormat::kText ? nullptr : &collected;
  const bool reads_input = std::any_of(flags.files.begin(), flags.files.end(),
                                       [](const FileArgument& file) { return file.name == "-"; });
  if (flags.fix && reads_input && document != nullptr) {
    console.WriteDiagnostic(DiagnosticLine(
        kProgramName, Severity::kError,
        "--fix with standard input writes the fixed text to standard output, where "
        "--diagnostics-format=" +
            std::string(flags.diagnostics_format == DiagnosticsFormat::kJson ? "json" : "sarif") +
            " writes its document: fix a file, or leave out --fix or the format",
        style));
    return kCheckUnreadable;
  }
  Tally tally;
  for (const FileArgument& argument : flags.files) {
    if (argument.name.empty()) {
      ++tally.errors;
      console.WriteDiagnostic(DiagnosticLine(
          kProgramName, Severity::kError,
          "argument " + std::to_string(argument.number) + " is an empty source file name", style));
      continue;
    }
    SourceCheck check(platform, tally, flags.warnings, style);
    check.SetFix(flags.fix);
    // A source that cannot be read is reported after what was found in it
    // so far, and the others are still checked.
    try {
      if (argument.name == "-") {
        const std::string text = HoldInput(console, flags.stdin_name);
        const std::string fixed = check.Check(flags.stdin_name, text);
        // As --format does, the fixed text goes where a filter's output goes.
        if (flags.fix) {
          console.Write(fixed);
          console.Flush();
        }
      } else {
        check.Check(argument.name);
      }
      check.WriteFindings(document);
    } catch (const FatalError& error) {
      ++tally.errors;
      if (error.kind() == ErrorKind::kHostFailure) tally.unreadable = true;
      check.WriteFindings(document);
      if (document == nullptr) {
        console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, style));
      } else {
        const bool from_input = argument.name == "-";
        document->push_back(
            {from_input ? flags.stdin_name : argument.name, UnreadableFinding(error)});
      }
    }
  }
  if (document != nullptr) {
    // One document for the run, on standard output.
    console.Write(FindingsDocument(flags.diagnostics_format, collected, platform.path_syntax()));
    console.Flush();
  } else if (tally.errors + tally.warnings > 0) {
    std::string summary;
    if (tally.errors > 0) summary += Counted(tally.errors, "error");
    if (tally.errors > 0 && tally.warnings > 0) summary += " and ";
    if (tally.warnings > 0) summary += Counted(tally.warnings, "warning");
    summary += " in " + Counted(static_cast<int>(flags.files.size()), "file");
    console.WriteDiagnostic(summary + "\n");
  }
  if (tally.unreadable) return kCheckUnreadable;
  return tally.errors > 0 ? kCheckFoundErrors : kCheckClean;
}

}  // namespace syllabra
