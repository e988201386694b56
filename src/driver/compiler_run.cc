#include "driver/compiler_run.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_syntax_error.h"
#include "driver/banner.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "driver/file_mode.h"
#include "driver/quiet_platform.h"
#include "errors/diagnostic.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"
#include "source/exception_table.h"

namespace syllabra {
namespace {

// The command tail of a run in file or immediate mode: trimmed, and
// without the flag --quiet that begins a file-mode tail. A tail holding a
// "(" is one rule, whatever it begins with.
struct Tail {
  std::string text;
  bool quiet = false;
};

Tail TailOf(Platform& platform) {
  std::string tail = TrimCommandTail(platform.CommandTail());
  if (tail.find('(') == std::string::npos) {
    if (const std::optional<std::string_view> rest = TailAfterQuietFlag(tail)) {
      return {std::string(*rest), true};
    }
  }
  return {std::move(tail), false};
}

int Run(Platform& platform, OwnModeRunner own_modes, Tail tail, TextStore& store,
        CompileContext& context, std::string& source_note) {
  // The modes of their own come before the banner; what they raise is
  // reported below, as for the file and immediate modes.
  if (own_modes != nullptr) {
    if (const std::optional<int> status = own_modes(platform)) return *status;
  }
  ArgumentList arguments(store);
  ExceptionTable table(store);
  platform.console().Write(kBanner);
  if (tail.text.find('(') != std::string::npos) {
    return RunImmediateMode(std::move(tail.text), store, platform.console(), context);
  }
  return RunFileMode(tail.text, tail.quiet, platform, arguments, table, store, context,
                     source_note);
}

// The report of a run's end as each stream shows it: names and rules in it
// are escaped for the terminal that the stream is, if any.
struct ShownReport {
  std::string_view on_output;
  std::string_view on_error;
};

// Prints a report where standard output still works, and its diagnostic
// on standard error. When standard output refuses the report, the report
// goes to standard error with its diagnostic, followed by the report and
// diagnostic of that output failure when it is another one: the reason the
// run ended is not lost, and the run has failed, since its output did not
// arrive.
int Report(Console& console, ShownReport report, std::string_view diagnostic, int status) {
  try {
    console.Write(report.on_output);
    console.Flush();
    console.WriteDiagnostic(diagnostic);
    return status;
  } catch (const FatalError& output_failure) {
    console.WriteDiagnostic(report.on_error);
    console.WriteDiagnostic(diagnostic);
    const std::string failure_report = FatalErrorReport(output_failure);
    if (failure_report != report.on_error) {
      console.WriteDiagnostic(failure_report);
      console.WriteDiagnostic(
          FatalErrorDiagnostic(output_failure, {}, console.StyleOfDiagnostics()));
    }
    return kExitFatalError;
  }
}

// A malformed rule's error with the rule as `shown` shows it.
RuleSyntaxError ShownAs(const RuleSyntaxError& error, std::string_view shown) {
  return RuleSyntaxError(error.exception_number(), std::string(shown), error.place(),
                         error.column(), error.reason());
}

int RunAndReport(Platform& host, TextStore& store, OwnModeRunner own_modes,
                 std::optional<std::string>* failure) {
  Tail tail = TailOf(host);
  // A quiet run's reports, like all its output, stay off standard output.
  QuietPlatform quiet_host(host);
  Platform& platform = tail.quiet ? quiet_host : host;
  Console& console = platform.console();
  // Where in a source the run stands, for the place of a limit that bites.
  CompileContext context;
  std::string source_note;
  try {
    const int status = Run(platform, own_modes, std::move(tail), store, context, source_note);
    console.Flush();
    return status;
  } catch (const RuleSyntaxError& error) {
    // The rule came from a file or the command line: on a terminal it is
    // shown, not obeyed.
    const DiagnosticStyle style = console.StyleOfDiagnostics();
    const RuleSyntaxError echoed = ShownAs(error, console.Echoed(error.rule()));
    if (failure != nullptr) *failure = SyntaxErrorSentence(echoed);
    const std::string on_output = SyntaxErrorReport(echoed);
    const std::string on_error = SyntaxErrorReport(ShownAs(error, Shown(error.rule(), style)));
    return Report(console, {on_output, on_error}, SyntaxErrorDiagnostic(error, style),
                  kExitSyntaxError);
  } catch (const FatalError& error) {
    if (failure != nullptr) *failure = FatalErrorSentence(error);
    const DiagnosticStyle style = console.StyleOfDiagnostics();
    const std::string report = FatalErrorReport(error);
    std::string diagnostic = FatalErrorDiagnostic(error, context.place, style);
    const bool source_missing = error.number() == kFileNotFound || error.number() == kPathNotFound;
    if (source_missing && !source_note.empty()) {
      diagnostic += DiagnosticLine(kProgramName, Severity::kNote, source_note, style);
    }
    return Report(console, {report, report}, diagnostic, kExitFatalError);
  } catch (const std::bad_alloc&) {
    if (failure != nullptr) {
      try {
        *failure = FatalErrorSentence(FatalError(kOutOfMemory));
      } catch (const std::bad_alloc&) {
        failure->emplace();  // memory stays short: an error ended the run, untold
      }
    }
    // Unwinding has given back the memory of the run and removed any
    // temporary file; the report is kept ready, as memory may stay short.
    return Report(console, {OutOfMemoryReport(), OutOfMemoryReport()}, OutOfMemoryDiagnostic(),
                  kExitFatalError);
  }
}

}  // namespace

int RunCompiler(Platform& platform, TextStore& store, OwnModeRunner own_modes,
                std::optional<std::string>* failure) {
  const int status = RunAndReport(platform, store, own_modes, failure);
  platform.console().RestoreCursor();
  return status;
}

}  // namespace syllabra
