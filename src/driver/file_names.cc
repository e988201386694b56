#include "driver/file_names.h"

#include <string>
#include <vector>

#include "driver/command_hints.h"
#include "errors/diagnostic.h"
#include "errors/fatal_error.h"
#include "object/file_kinds.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

// Where the dot that ends the base name stands: the first dot of the last
// path component, so that "./medical.exc" and "dict.v2/medical" keep their
// folder; npos when that component has none.
std::size_t BaseNameEnd(std::string_view name, const PathSyntax& syntax) {
  const std::size_t start = LastComponentStart(syntax, name);
  return name.find('.', start);
}

std::string WithExtension(std::string name, std::string_view extension, const PathSyntax& syntax) {
  if (BaseNameEnd(name, syntax) == std::string_view::npos) name += extension;
  return name;
}

// A device or FIFO has no extension, as on the synthesizer's own system:
// "/dev/null" is written as it stands, not as "/dev/null.EXS".
std::string ObjectWithExtension(std::string name, std::string_view extension,
                                const PathSyntax& syntax, NameLookup& lookup) {
  if (BaseNameEnd(name, syntax) != std::string_view::npos) return name;
  const std::vector<NameLookup::Match> matches = lookup.Matches(name);
  if (!matches.empty() && matches.front().kind == NameLookup::Kind::kStream) return name;
  return name + std::string(extension);
}

// Whether arguments 1 and 2 give the names, or a prompt must ask for them.
bool SourceNameGiven(const ArgumentList& arguments) { return !arguments.argument(1).empty(); }
bool ObjectNameGiven(const ArgumentList& arguments) {
  return !arguments.argument(2).empty() && !arguments.IsOption(2);
}

}  // namespace

FileNames SettleFileNames(const ArgumentList& arguments, std::string_view object_extension,
                          const PathSyntax& syntax, NameLookup& lookup, Console& console,
                          TextStore& store) {
  FileNames names{StoredText(store), StoredText(store)};

  if (!SourceNameGiven(arguments)) {
    std::string answer = console.Ask("Source file [.EXC]: ", store.LongestFittingText());
    if (answer.empty()) {
      RaiseUserError("Source file must be specified.",
                     "no source file name: the answer to the prompt 'Source file [.EXC]: ' "
                     "is empty");
    }
    names.source.Assign(UpperCased(WithExtension(std::move(answer), kSourceExtension, syntax)));
  } else {
    names.source.Assign(WithExtension(arguments.argument(1), kSourceExtension, syntax));
  }

  // The default object name keeps the case of the source name.
  const std::string& source = names.source.value();
  names.object.Assign(source.substr(0, BaseNameEnd(source, syntax)) +
                      std::string(object_extension));

  if (!ObjectNameGiven(arguments)) {
    std::string answer =
        console.Ask("Object file [" + names.object.value() + "]: ", store.LongestFittingText());
    if (!answer.empty()) {
      names.object.Assign(
          ObjectWithExtension(UpperCased(std::move(answer)), object_extension, syntax, lookup));
    }
  } else {
    names.object.Assign(
        ObjectWithExtension(arguments.argument(2), object_extension, syntax, lookup));
  }
  return names;
}

void RequireNamesGiven(const ArgumentList& arguments) {
  if (!SourceNameGiven(arguments)) {
    RaiseUserError("Source file must be specified.",
                   "no source file name: --quiet asks for none at a prompt");
  }
  if (!ObjectNameGiven(arguments)) {
    RaiseUserError("Object file must be specified.",
                   "no object file name (argument 2): --quiet asks for none at a prompt");
  }
}

std::string SourceNameOf(const std::string& argument, const PathSyntax& syntax,
                         NameLookup& lookup) {
  // A name that ends in a separator names a folder, whatever stands there.
  if (LastComponentStart(syntax, argument) == argument.size()) return argument;
  // So does a device or FIFO, which has no extension (/dev/stdin).
  const std::vector<NameLookup::Match> matches = lookup.Matches(argument);
  if (!matches.empty() && matches.front().kind != NameLookup::Kind::kFile) return argument;
  return WithExtension(argument, kSourceExtension, syntax);
}

void WarnOfCaseAmbiguity(Platform& platform, std::string_view what, const std::string& name,
                         std::string_view taken) {
  Console& console = platform.console();
  const std::string message =
      CaseAmbiguityMessage(what, name, platform.name_lookup().Matches(name), taken);
  if (message.empty()) return;
  console.WriteDiagnostic(
      DiagnosticLine(kProgramName, Severity::kWarning, message, console.StyleOfDiagnostics()));
}

}  // namespace syllabra
