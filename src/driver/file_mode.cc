/*
 * Runs the two compile modes: one rule from the command line, shown compiled, or a whole source
 * turned into an object file. File mode settles options, then names, then loads and compiles, and
 * writes the object last, so that an error on the way leaves the object file untouched. `context`
 * is the caller's, so the place reached outlives an exception.
 */
#include "driver/file_mode.h"

#include <optional>
#include <string>
#include <utility>

#include "driver/command_hints.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/options.h"
#include "errors/diagnostic.h"
#include "object/object_layout.h"
#include "object/write_object_file.h"
#include "source/compile_all.h"
#include "source/load_source.h"
#include "text/line_end.h"

namespace syllabra {
int RunImmediateMode(std::string tail, TextStore& store, Console& console,
                     CompileContext& context) {
  console.Write("Immediate mode compiler output:\r\n");
  // The whole tail is the rule: blanks, commas and options belong to it.
  context.place = {kCommandLineFile, 1};
  StoredText immediate_text(store, std::move(tail));
  // CompileException rewrites its string in place, so it gets a copy, and the result goes back
  // through the store.
  std::string compiled = immediate_text.value();
  CompileException(compiled, context, store);
  immediate_text.Assign(std::move(compiled));
  // The rule has compiled: a later error belongs to no line.
  context.place.line = 0;
  console.Write(immediate_text.value() + std::string(kLineEnd));
  return kExitSuccess;
}

// `source_note` is set, while the source is opened, to what a diagnostic
// of a missing source adds.
int RunFileMode(std::string_view tail, bool quiet, Platform& platform, ArgumentList& arguments,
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
  // Names are arguments 1 and 2; a third that is no option is only warned about, and the run goes
  // on.
  if (arguments.count() == ArgumentList::kMaxArgs && !arguments.IsOption(3)) {
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kWarning,
                                           IgnoredArgumentMessage(arguments.argument(3)),
                                           console.StyleOfDiagnostics()));
  }
  // Must precede SettleFileNames, which would prompt for a missing name.
  if (quiet) RequireNamesGiven(arguments);
  const FileNames names =
      SettleFileNames(arguments, object.object_extension, platform.path_syntax(),
                      platform.name_lookup(), console, store);
  const std::string& source_name = names.source.value();
  const std::string& object_name = names.object.value();
  WarnOfCaseAmbiguity(platform, "source file", source_name, "read");
  WarnOfCaseAmbiguity(platform, "object file", object_name, "replaced");

  source_note = MissingSourceNote(arguments.argument(1));
  // The identity goes to WriteObjectFile as the file the object must not replace, even under
  // another name.
  const std::optional<FileIdentity> source =
      LoadSource(platform.files(), source_name, table, store, &context.place);
  // If LoadSource throws, the note stays set for the caller's diagnostic; once the source is
  // loaded, no later error may carry it.
  source_note.clear();
  CompileAll(table, {source_name, object_name, object.layout.autoload_mode}, context, store,
             console);
  // The report stands complete before the object file is touched.
  console.Flush();
  // The object is built whole in memory first, so a failure here touches no file.
  const std::string bytes = ObjectFileBytes(table, object.layout, context.foreign_characters);
  WriteObjectFile(platform.files(), object_name, source, bytes);
  return kExitSuccess;
}

}  // namespace syllabra
