#include "driver/test_mode.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "compare/expectations.h"
#include "compare/table_version.h"
#include "driver/diagnostics_document.h"
#include "driver/exit_status.h"
#include "driver/version_input.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "platform/path_syntax.h"

namespace syllabra {
namespace {

// `name`, a source named in the expectation file `file`, as a path: a
// relative name stands in the file's folder.
std::string BesideFile(const std::string& file, const std::string& name, const PathSyntax& syntax) {
  const bool rooted =
      !name.empty() && (syntax.separators.find(name.front()) != std::string_view::npos ||
                        (syntax.drive_letters && name.size() > 1 && name[1] == ':'));
  if (rooted) return name;
  return file.substr(0, LastComponentStart(syntax, file)) + name;
}

// A test of an expectation file against its sources.
struct TestRun {
  std::vector<FileFinding> findings;  // the sources' first, then the expectations'
  TestTally tally;
  bool trouble = false;  // a file could not be read, or a rule does not compile
};

TestRun RunTest(Platform& platform, const ExpectationFile& file,
                const std::vector<VersionArgument>& sources, const TestWarnings& warnings) {
  TestRun run;
  std::vector<Version> versions;
  for (const VersionArgument& source : sources) {
    try {
      versions.push_back(ReadVersionArgument(platform, source));
    } catch (const FatalError& error) {
      run.findings.push_back({source.shown, UnreadableFinding(error, KindOfInput(source.name))});
      run.trouble = true;
      continue;
    }
    for (const Finding& problem : versions.back().problems) {
      run.findings.push_back({source.shown, problem});
      run.trouble = true;
    }
  }
  TestOutcome outcome = CheckExpectations(file, versions, warnings);
  for (Finding& finding : outcome.findings) {
    run.findings.push_back({file.expectations.name, std::move(finding)});
  }
  run.tally = outcome.tally;
  if (outcome.tally.errors > 0) run.trouble = true;
  return run;
}

// The sources of the test: those named after the expectation file, or
// else those that it names itself.
std::vector<VersionArgument> SourcesOf(std::span<const std::string> named,
                                       const ExpectationFile& file, const std::string& file_name,
                                       const PathSyntax& syntax) {
  std::vector<VersionArgument> sources;
  for (const std::string& name : named) sources.push_back({name, name == "-" ? "<stdin>" : name});
  if (!named.empty()) return sources;
  for (const std::string& name : file.sources) {
    const std::string path = BesideFile(file_name, name, syntax);
    sources.push_back({path, path});
  }
  return sources;
}

}  // namespace

int RunTestMode(Platform& platform, const ModeFlags& flags) {
  Console& console = platform.console();
  const DiagnosticStyle style = console.StyleOfDiagnostics();
  const auto fail = [&](const std::string& message) {
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError, message, style));
    return kTestTrouble;
  };
  const std::string& argument = flags.files.front().name;
  const std::string name = argument == "-" ? flags.stdin_name : argument;
  std::string bytes;
  try {
    bytes = ReadVersionBytes(platform, {argument, name});
  } catch (const FatalError& error) {
    console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, style, InputFileKind::kExpectations));
    return kTestTrouble;
  }
  const ExpectationFile file = ReadExpectations(name, bytes);
  std::vector<std::string> named;
  for (std::size_t k = 1; k < flags.files.size(); ++k) named.push_back(flags.files[k].name);
  const std::vector<VersionArgument> sources = SourcesOf(named, file, name, platform.path_syntax());
  if (sources.empty()) {
    return fail(name +
                " names no sources: name them after it, or in a comment \"; sources: NAME...\" "
                "before its first expectation");
  }
  const TestRun run = RunTest(platform, file, sources, flags.test_warnings);
  if (flags.diagnostics_format != DiagnosticsFormat::kText) {
    console.Write(FindingsDocument(flags.diagnostics_format, run.findings, platform.path_syntax()));
    console.Flush();
  } else if (!run.findings.empty()) {
    std::string text;
    for (const FileFinding& finding : run.findings) text += FileFindingDiagnostic(finding, style);
    console.WriteDiagnostic(text + TestSummary(run.tally) + "\n");
  }
  if (run.trouble) return kTestTrouble;
  return run.tally.failed > 0 ? kTestFailed : kTestHeld;
}

CheckedSource CheckExpectationText(Platform& platform, const std::string& name,
                                   std::string_view text) {
  const ExpectationFile file = ReadExpectations(name, text);
  const TestWarnings warnings;
  std::vector<FileFinding> found;
  if (file.sources.empty()) {
    for (Finding& finding : CheckExpectationFile(file, warnings).findings) {
      found.push_back({name, std::move(finding)});
    }
  } else {
    found = RunTest(platform, file, SourcesOf({}, file, name, platform.path_syntax()), warnings)
                .findings;
  }
  CheckedSource checked;
  checked.is_source = false;
  checked.rules = file.expectations.rules.size();
  for (FileFinding& each : found) {
    Finding& finding = each.finding;
    if (each.file != name) {
      // A source's problem stands at the comment that names the source.
      if (finding.code != "unreadable") {
        finding.message =
            DiagnosticPlace(each.file, finding.line, finding.column) + ": " + finding.message;
      }
      finding.line = file.sources_line;
      finding.column = 1;
      finding.range = {0, std::string_view::npos};
      finding.notes.clear();
      finding.fix.reset();
      finding.source_line.clear();
    }
    for (FindingNote& note : finding.notes) {
      if (note.file.empty()) continue;
      note.message = DiagnosticPlace(note.file, note.line, note.column) + ": " + note.message;
      note.file.clear();
      note.line = 0;
      note.source_line.clear();
    }
    checked.findings.push_back(std::move(finding));
  }
  return checked;
}

}  // namespace syllabra
