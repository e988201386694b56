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

struct TestFlags {
  DiagnosticsFormat format = DiagnosticsFormat::kText;
  TestWarnings warnings;
  std::string stdin_name = "<stdin>";
};

// Reads the flags between "--test" and the expectation file: "-w",
// "-Wno-KIND", "-WKIND", the format and the name of standard input; "--"
// ends them. Gives the index of the expectation file, or nothing after
// reporting a flag it does not know.
std::optional<std::size_t> ReadFlags(const std::vector<std::string>& arguments, TestFlags& flags,
                                     Console& console) {
  std::size_t k = 1;
  for (; k < arguments.size(); ++k) {
    const std::string& flag = arguments[k];
    if (flag == "--") return k + 1;
    if (const auto format = DiagnosticsFormatFlag(flag)) {
      flags.format = *format;
      continue;
    }
    if (flag == "--stdin-filename" && k + 1 < arguments.size()) {
      flags.stdin_name = arguments[++k];
      continue;
    }
    if (flag.size() < 2 || flag[0] != '-') break;
    if (flag == "-w") {
      flags.warnings.on.fill(false);
      continue;
    }
    const bool off = flag.starts_with("-Wno-");
    const std::string_view name = std::string_view(flag).substr(off ? 5 : 2);
    const auto* known = std::find(kTestWarningNames.begin(), kTestWarningNames.end(), name);
    if (flag.starts_with("-W") && known != kTestWarningNames.end()) {
      flags.warnings.on.at(static_cast<std::size_t>(known - kTestWarningNames.begin())) = !off;
      continue;
    }
    std::string message = "unknown flag '" + flag + "' for --test; the flags are -w, ";
    for (const std::string_view kind : kTestWarningNames) {
      message += "-Wno-" + std::string(kind) + ", ";
    }
    message += std::string(kDiagnosticsFormatFlags) +
               ", --stdin-filename NAME for \"-\", and -- before a file whose name begins with "
               "\"-\"";
    console.WriteDiagnostic(
        DiagnosticLine(kProgramName, Severity::kError, message, console.StyleOfDiagnostics()));
    return std::nullopt;
  }
  return k;
}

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

int RunTestMode(Platform& platform) {
  Console& console = platform.console();
  const DiagnosticStyle style = console.StyleOfDiagnostics();
  const std::vector<std::string> arguments = platform.Arguments();
  TestFlags flags;
  const std::optional<std::size_t> first = ReadFlags(arguments, flags, console);
  if (!first) return kTestTrouble;
  const auto fail = [&](const std::string& message) {
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError, message, style));
    return kTestTrouble;
  };
  if (*first >= arguments.size()) {
    return fail("--test needs a file of expectations: compile --test EXPECTATIONS [SOURCE...]");
  }
  const std::string& argument = arguments[*first];
  const std::string name = argument == "-" ? flags.stdin_name : argument;
  std::string bytes;
  bool end_seen = true;
  try {
    bytes = ReadVersionBytes(platform, argument, end_seen);
  } catch (const FatalError& error) {
    console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, style, InputFileKind::kExpectations));
    return kTestTrouble;
  }
  if (!end_seen) {
    return fail(name + ": the file goes on past " + std::to_string(bytes.size()) +
                " bytes, more than any file of expectations needs");
  }
  const ExpectationFile file = ReadExpectations(name, bytes);
  const std::span<const std::string> named(
      arguments.begin() + static_cast<std::ptrdiff_t>(*first) + 1, arguments.end());
  const std::vector<VersionArgument> sources = SourcesOf(named, file, name, platform.path_syntax());
  if (sources.empty()) {
    return fail(name +
                " names no sources: name them after it, or in a comment \"; sources: NAME...\" "
                "before its first expectation");
  }
  const TestRun run = RunTest(platform, file, sources, flags.warnings);
  if (flags.format != DiagnosticsFormat::kText) {
    console.Write(FindingsDocument(flags.format, run.findings, platform.path_syntax()));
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
      finding.syntax.reset();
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
