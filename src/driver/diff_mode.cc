#include "driver/diff_mode.h"

#include <optional>
#include <string>
#include <vector>

#include "compare/rule_changes.h"
#include "compare/table_version.h"
#include "driver/diagnostics_document.h"
#include "driver/exit_status.h"
#include "driver/version_input.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

// What git names an added or a deleted side.
constexpr std::string_view kNoFile = "/dev/null";

// The two sides to compare: the files named, or what git hands its diff
// driver (path, old file, old hex, old mode, new file, new hex, new mode,
// and for a rename the new path and a line of what it is).
struct Sides {
  VersionArgument old_side;
  VersionArgument new_side;
};

std::optional<Sides> SidesOf(const std::vector<std::string>& files, bool git_driver,
                             Console& console) {
  const auto named = [](const std::string& name) {
    return VersionArgument{name, name == "-" ? "<stdin>" : name};
  };
  if (!git_driver && files.size() == 2) return Sides{named(files[0]), named(files[1])};
  // An unmerged path has no two sides; git names it alone.
  if (git_driver && files.size() == 1) {
    console.Write(console.Echoed(files[0] + ": unmerged, not compared") + "\n");
    return std::nullopt;
  }
  if (git_driver && (files.size() == 7 || files.size() == 9)) {
    const std::string& new_path = files.size() == 9 ? files[7] : files[0];
    return Sides{{files[1], "a/" + files[0]}, {files[4], "b/" + new_path}};
  }
  console.WriteDiagnostic(DiagnosticLine(
      kProgramName, Severity::kError,
      git_driver ? "--diff --git-driver takes the 7 arguments git gives a diff driver: path, old "
                   "file, old hex, old mode, new file, new hex, new mode"
                 : "--diff compares two files: compile --diff OLD NEW",
      console.StyleOfDiagnostics()));
  return std::nullopt;
}

// The version `side` names, or nothing after reporting why it cannot be
// read or compared.
std::optional<Version> ReadSide(Platform& platform, const VersionArgument& side) {
  Console& console = platform.console();
  const DiagnosticStyle style = console.StyleOfDiagnostics();
  if (side.name == kNoFile) return ReadVersion(side.shown, {});
  Version version;
  try {
    version = ReadVersionArgument(platform, side);
  } catch (const FatalError& error) {
    console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, style, KindOfInput(side.name)));
    return std::nullopt;
  }
  if (version.problems.empty()) return version;
  std::string text;
  for (const Finding& problem : version.problems) {
    text += FileFindingDiagnostic({version.name, problem}, style);
  }
  console.WriteDiagnostic(text);
  return std::nullopt;
}

// The changes as SARIF results: notes at the places they are about.
std::vector<FileFinding> ChangeFindings(const std::vector<RuleChange>& changes,
                                        const Version& old_version, const Version& new_version) {
  std::vector<FileFinding> findings;
  for (const RuleChange& change : changes) {
    const bool on_old = change.kind == ChangeKind::kRemoved;
    const Version& version = on_old ? old_version : new_version;
    const VersionRule* rule = on_old ? change.old_rule : change.new_rule;
    Finding finding;
    finding.severity = Severity::kNote;
    finding.code = ChangeKindName(change.kind);
    if (rule != nullptr) finding.line = rule->line;
    finding.message = ChangeLine(change, old_version, new_version);
    findings.push_back({version.name, std::move(finding)});
  }
  return findings;
}

}  // namespace

int RunDiffMode(Platform& platform, const ModeFlags& flags) {
  Console& console = platform.console();
  std::vector<std::string> files;
  for (const FileArgument& file : flags.files) files.push_back(file.name);
  const std::optional<Sides> sides = SidesOf(files, flags.git_driver, console);
  if (!sides) return flags.git_driver && files.size() == 1 ? kGitDriverReported : kDiffTrouble;
  // Git goes on to the next file only after a status of 0: once the
  // driver has said what it found, it has done its work.
  const int trouble = flags.git_driver ? kGitDriverReported : kDiffTrouble;
  const std::optional<Version> old_version = ReadSide(platform, sides->old_side);
  const std::optional<Version> new_version = ReadSide(platform, sides->new_side);
  if (!old_version || !new_version) return trouble;

  const std::vector<RuleChange> changes = CompareVersions(*old_version, *new_version);
  switch (flags.diagnostics_format) {
    case DiagnosticsFormat::kText: {
      std::string text;
      for (const std::string& line : ChangeLines(changes, *old_version, *new_version)) {
        text += console.Echoed(line);
        text += '\n';
      }
      console.Write(text);
      break;
    }
    case DiagnosticsFormat::kJson:
      console.Write(ChangesDocument(*old_version, *new_version, changes));
      break;
    case DiagnosticsFormat::kSarif:
      console.Write(
          SarifLog(ChangeFindings(changes, *old_version, *new_version), platform.path_syntax()));
      break;
  }
  console.Flush();
  if (flags.git_driver) return kGitDriverReported;
  return changes.empty() ? kDiffSame : kDiffDiffers;
}

}  // namespace syllabra
