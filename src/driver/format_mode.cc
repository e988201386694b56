#include "driver/format_mode.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/unified_diff.h"
#include "compiler/rule_syntax_error.h"
#include "driver/echoed_lines.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/held_source.h"
#include "driver/memory_run.h"
#include "driver/source_rewrite.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "output/format_source.h"

namespace syllabra {
namespace {

// The three layouts, as the options that choose them.
const std::vector<std::vector<std::string>> kLayoutOptions = {{}, {"/C"}, {"/A"}};

// How bad a file's outcome is, for the status of a run of several: the
// program's own fault first, then a file that could not be done, then
// rules with errors, then a file that would change.
int Rank(int status) {
  switch (status) {
    case kFormatProofFailed:
      return 4;
    case kFormatUnreadable:
      return 3;
    case kFormatHasErrors:
      return 2;
    case kFormatWouldChange:
      return 1;
    default:
      return 0;
  }
}

int Worse(int status, int other) { return Rank(other) > Rank(status) ? other : status; }

class Formatter {
 public:
  Formatter(Platform& platform, const ModeFlags& flags)
      : platform_(platform), console_(platform.console()), flags_(flags) {}

  int Run() {
    int status = kFormatDone;
    for (const FileArgument& file : flags_.files) status = Worse(status, Format(file.name));
    return status;
  }

 private:
  int Format(const std::string& name) {
    const bool from_input = name == "-";
    // The source as it is named in all that is told: as opened.
    std::string shown = from_input ? flags_.stdin_name : name;
    std::string original;
    std::optional<FileIdentity> identity;
    try {
      if (from_input) {
        original = HoldInput(console_, shown);
      } else {
        // Named as --check and a compile run name it.
        const std::string source =
            SourceNameOf(name, platform_.path_syntax(), platform_.name_lookup());
        WarnOfCaseAmbiguity(platform_, "source file", source, "read");
        const auto file = platform_.files().OpenForReading(source);
        shown = file->name().empty() ? source : file->name();
        identity = file->identity();
        original = HoldSource(*file, shown);
        file->Close();
      }
    } catch (const FatalError& error) {
      Diagnose(FatalErrorDiagnostic(error, {}, console_.StyleOfDiagnostics()));
      return kFormatUnreadable;
    }
    bool has_errors = false;
    const FormatOutcome outcome =
        FormatWithProof(original, shown, [&](const RuleSyntaxError& error) {
          has_errors = true;
          Diagnose(SyntaxErrorDiagnostic(error, console_.StyleOfDiagnostics()));
        });
    if (outcome.proof_failure) {
      Diagnose(DiagnosticLine(kProgramName, Severity::kError,
                              shown + ": the formatted text would not compile to the same bytes (" +
                                  *outcome.proof_failure +
                                  "); this is a fault of the program: nothing was written",
                              console_.StyleOfDiagnostics()));
      return kFormatProofFailed;
    }
    const std::string& formatted = outcome.text;
    const int errors = has_errors ? kFormatHasErrors : kFormatDone;
    if (flags_.check || flags_.diff) {
      if (formatted == original) return errors;
      // Names and rules come from files: escaped on a terminal.
      console_.Write(flags_.check ? console_.Echoed(shown) + "\n"
                                  : EchoedLines(console_, UnifiedDiff(shown, original, formatted,
                                                                      flags_.context)));
      console_.Flush();
      return Worse(kFormatWouldChange, errors);
    }
    if (from_input) {
      console_.Write(EchoedLines(console_, formatted));
      console_.Flush();
      return errors;
    }
    if (formatted == original) return errors;
    try {
      RewriteSource(platform_.files(), shown, identity, original, formatted);
    } catch (const FatalError& error) {
      Diagnose(FatalErrorDiagnostic(error, {}, console_.StyleOfDiagnostics()));
      return kFormatUnreadable;
    }
    return errors;
  }

  void Diagnose(std::string_view text) { console_.WriteDiagnostic(text); }

  Platform& platform_;
  Console& console_;
  const ModeFlags& flags_;
};

}  // namespace

int RunFormatMode(Platform& platform, const ModeFlags& flags) {
  return Formatter(platform, flags).Run();
}

namespace {

// What the original text compiles to, rule by rule and as whole runs in
// every layout, found once for every text held against it.
class OriginalEvidence {
 public:
  explicit OriginalEvidence(std::string_view original) : rules_(CompileEachRule(original)) {
    for (const std::vector<std::string>& options : kLayoutOptions) {
      runs_.push_back(RunInMemory(ArgumentsWith(options), "SOURCE.EXC", original));
    }
  }

  std::optional<std::string> FailureOf(std::string_view formatted) const {
    const std::vector<CompiledRule> after = CompileEachRule(formatted);
    if (rules_.size() != after.size()) return "the number of rules changed";
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      if (rules_[i] != after[i]) return "rule " + std::to_string(i + 1) + " compiles otherwise";
    }
    for (std::size_t k = 0; k < kLayoutOptions.size(); ++k) {
      const MemoryRun& old_run = runs_[k];
      if (old_run.status != 0) continue;  // only a source that compiles is run whole
      const std::vector<std::string>& options = kLayoutOptions[k];
      const MemoryRun new_run = RunInMemory(ArgumentsWith(options), "SOURCE.EXC", formatted);
      if (new_run.status != 0 || new_run.report != old_run.report ||
          new_run.object != old_run.object) {
        return "a whole run " +
               (options.empty() ? std::string("in the plain layout") : "with " + options.front()) +
               " ends otherwise";
      }
    }
    return std::nullopt;
  }

 private:
  static std::vector<std::string> ArgumentsWith(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"SOURCE.EXC", "SOURCE.EXS"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
  }

  std::vector<CompiledRule> rules_;
  std::vector<MemoryRun> runs_;
};

}  // namespace

FormatOutcome FormatWithProof(std::string_view original, std::string_view name,
                              const std::function<void(const RuleSyntaxError&)>& on_error) {
  FormatOutcome outcome;
  outcome.text = FormatSource(original, name, ListingStyle::kReadable, on_error);
  // A text that changes nothing needs no proof.
  if (outcome.text == original) return outcome;
  const OriginalEvidence evidence(original);
  outcome.proof_failure = evidence.FailureOf(outcome.text);
  if (!outcome.proof_failure) {
    // A second formatting must change nothing, or the form is no canonical one.
    if (FormatSource(outcome.text, name, ListingStyle::kReadable) != outcome.text) {
      outcome.proof_failure = "a second formatting changes it again";
    }
    return outcome;
  }
  // A readable form that the text store no longer holds is written in the
  // shortest form instead.
  std::string shortest = FormatSource(original, name, ListingStyle::kShortest);
  if (shortest != original && evidence.FailureOf(shortest)) return outcome;
  outcome.text = std::move(shortest);
  outcome.proof_failure.reset();
  // A second formatting must change nothing, or the form is no canonical one.
  if (FormatSource(outcome.text, name, ListingStyle::kShortest) != outcome.text) {
    outcome.proof_failure = "a second formatting changes it again";
  }
  return outcome;
}

std::optional<std::string> FormatProofFailure(std::string_view original,
                                              std::string_view formatted) {
  if (formatted == original) return std::nullopt;
  return OriginalEvidence(original).FailureOf(formatted);
}

}  // namespace syllabra
