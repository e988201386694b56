#include "driver/run_program.h"

#include <new>
#include <string>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_syntax_error.h"
#include "driver/banner.h"
#include "driver/check_mode.h"
#include "driver/command_hints.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/format_mode.h"
#include "driver/list_mode.h"
#include "driver/mode_table.h"
#include "driver/options.h"
#include "driver/server_mode.h"
#include "errors/diagnostic.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"
#include "output/compile_all.h"
#include "output/exception_table.h"
#include "output/load_source.h"
#include "output/object_layout.h"
#include "output/write_object_file.h"

namespace syllabra {
namespace {

int RunImmediateMode(std::string tail, TextStore& store, Console& console,
                     CompileContext& context) {
  console.Write("Immediate mode compiler output:\r\n");
  // The whole tail is the rule: blanks, commas and options belong to it.
  context.place = {kCommandLineFile, 1};
  StoredText immediate_text(store, std::move(tail));
  std::string compiled = immediate_text.value();
  CompileException(compiled, context, store);
  immediate_text.Assign(std::move(compiled));
  context.place.line = 0;
  console.Write(immediate_text.value() + "\r\n");
  return kExitSuccess;
}

// Warns of a name that stands for several files differing only in case.
void WarnOfCaseAmbiguity(Platform& platform, std::string_view what, const std::string& name,
                         std::string_view taken) {
  Console& console = platform.console();
  const std::string message =
      CaseAmbiguityMessage(what, name, platform.name_lookup().Matches(name), taken);
  if (message.empty()) return;
  console.WriteDiagnostic(
      DiagnosticLine(kProgramName, Severity::kWarning, message, console.StyleOfDiagnostics()));
}

// `source_note` is set, while the source is opened, to what a diagnostic
// of a missing source adds.
int RunFileMode(std::string_view tail, Platform& platform, ArgumentList& arguments,
                ExceptionTable& table, TextStore& store, CompileContext& context,
                std::string& source_note) {
  Console& console = platform.console();
  SplitCommandLine(tail, arguments, platform.path_syntax());
  ObjectOptions object;
  switch (ReadOptions(arguments, object, console)) {
    case OptionPassEnd::kContinue:
      break;
    case OptionPassEnd::kUsageShown:
    case OptionPassEnd::kVersionShown:
      return kExitSuccess;
    case OptionPassEnd::kOptionWithoutName: {
      const DiagnosticStyle style = console.StyleOfDiagnostics();
      std::string diagnostic = DiagnosticLine(
          kProgramName, Severity::kError,
          "option '" + arguments.argument(1) + "' given without a source file name", style);
      if (const std::string mode = ModeMeant(arguments.argument(1)); !mode.empty()) {
        diagnostic +=
            DiagnosticLine(kProgramName, Severity::kNote, "did you mean '" + mode + "'?", style);
      }
      console.WriteDiagnostic(diagnostic);
      return kExitFatalError;
    }
  }
  if (arguments.count() == ArgumentList::kMaxArgs && !arguments.IsOption(3)) {
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kWarning,
                                           IgnoredArgumentMessage(arguments.argument(3)),
                                           console.StyleOfDiagnostics()));
  }
  const FileNames names =
      SettleFileNames(arguments, object.object_extension, platform.path_syntax(),
                      platform.name_lookup(), console, store);
  const std::string& source_name = names.source.value();
  const std::string& object_name = names.object.value();
  WarnOfCaseAmbiguity(platform, "source file", source_name, "read");
  WarnOfCaseAmbiguity(platform, "object file", object_name, "replaced");

  source_note = MissingSourceNote(arguments.argument(1));
  const std::optional<FileIdentity> source =
      LoadSource(platform.files(), source_name, table, store, &context.place);
  source_note.clear();
  CompileAll(table, {source_name, object_name, object.layout.autoload_mode}, context, store,
             console);
  // The report stands complete before the object file is touched.
  console.Flush();
  const std::string bytes = ObjectFileBytes(table, object.layout, context.foreign_characters);
  WriteObjectFile(platform.files(), object_name, source, bytes);
  return kExitSuccess;
}

int Run(Platform& platform, CompileContext& context, std::string& source_note) {
  // The modes of their own come before the banner; what they raise is
  // reported below, as for the file and immediate modes.
  if (const ModeRow* mode = ModeOf(platform)) return mode->run(platform);
  TextStore store;
  ArgumentList arguments(store);
  ExceptionTable table(store);
  platform.console().Write(kBanner);
  std::string tail = TrimCommandTail(platform.CommandTail());
  if (tail.find('(') != std::string::npos) {
    return RunImmediateMode(std::move(tail), store, platform.console(), context);
  }
  return RunFileMode(tail, platform, arguments, table, store, context, source_note);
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

// The report of a malformed rule with the rule as `shown` shows it.
std::string SyntaxErrorReportShown(const RuleSyntaxError& error, std::string_view shown) {
  return SyntaxErrorReport(RuleSyntaxError(error.exception_number(), std::string(shown),
                                           error.place(), error.column(), error.reason()));
}

int RunAndReport(Platform& platform) {
  Console& console = platform.console();
  // Where in a source the run stands, for the place of a limit that bites.
  CompileContext context;
  std::string source_note;
  try {
    const int status = Run(platform, context, source_note);
    console.Flush();
    return status;
  } catch (const RuleSyntaxError& error) {
    // The rule came from a file or the command line: on a terminal it is
    // shown, not obeyed.
    const DiagnosticStyle style = console.StyleOfDiagnostics();
    const std::string on_output = SyntaxErrorReportShown(error, console.Echoed(error.rule()));
    const std::string on_error = SyntaxErrorReportShown(error, Shown(error.rule(), style));
    return Report(console, {on_output, on_error}, SyntaxErrorDiagnostic(error, style),
                  kExitSyntaxError);
  } catch (const FatalError& error) {
    const DiagnosticStyle style = console.StyleOfDiagnostics();
    const std::string report = FatalErrorReport(error);
    std::string diagnostic = FatalErrorDiagnostic(error, context.place, style);
    const bool source_missing = error.number() == kFileNotFound || error.number() == kPathNotFound;
    if (source_missing && !source_note.empty()) {
      diagnostic += DiagnosticLine(kProgramName, Severity::kNote, source_note, style);
    }
    return Report(console, {report, report}, diagnostic, kExitFatalError);
  } catch (const std::bad_alloc&) {
    // Unwinding has given back the memory of the run and removed any
    // temporary file; the report is kept ready, as memory may stay short.
    return Report(console, {OutOfMemoryReport(), OutOfMemoryReport()}, OutOfMemoryDiagnostic(),
                  kExitFatalError);
  }
}

}  // namespace

int RunProgram(Platform& platform) {
  const int status = RunAndReport(platform);
  platform.console().RestoreCursor();
  return status;
}

}  // namespace syllabra
