#include "driver/format_mode.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/format_source.h"
#include "compiler/rule_syntax_error.h"
#include "driver/echoed_lines.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/format_proof.h"
#include "driver/held_source.h"
#include "driver/source_rewrite.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "text/unified_diff.h"

namespace syllabra {
namespace {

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
    // A file to be rewritten is held from the read to the replacement; one
    // only looked at is read as any source.
    std::optional<SourceRewrite> rewrite;
    try {
      if (from_input) {
        original = HoldInput(console_, shown);
      } else {
        // Named as --check and a compile run name it.
        const std::string source =
            SourceNameOf(name, platform_.path_syntax(), platform_.name_lookup());
        WarnOfCaseAmbiguity(platform_, "source file", source, "read");
        if (flags_.check || flags_.diff) {
          const auto file = platform_.files().OpenForReading(source);
          shown = file->name().empty() ? source : file->name();
          original = HoldSource(*file, shown);
          file->Close();
        } else {
          rewrite.emplace(platform_.files(), source);
          const std::string spelled = rewrite->spelled_name();
          shown = spelled.empty() ? source : spelled;
          original = rewrite->original();
        }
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
    for (const std::string& note : outcome.notes) {
      std::string text = shown;
      text += ": ";
      text += note;
      Diagnose(DiagnosticLine(kProgramName, Severity::kNote, text, console_.StyleOfDiagnostics()));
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
      rewrite->Replace(formatted);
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

}  // namespace syllabra
