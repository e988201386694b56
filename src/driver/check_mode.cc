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
#include "compiler/compile_exception.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "driver/command_hints.h"
#include "driver/command_line.h"
#include "driver/diagnostics_document.h"
#include "driver/exit_status.h"
#include "driver/file_names.h"
#include "driver/source_rewrite.h"
#include "driver/text_input_file.h"
#include "driver/unattended_console.h"
#include "errors/diagnostic.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"
#include "output/check_source.h"
#include "output/exception_table.h"
#include "output/file_kinds.h"
#include "output/source_line_reader.h"

namespace syllabra {
namespace {

// Reads the flags that stand between "--check" and the first source:
// "-w", "-Wno-KIND" and "-WKIND"; "--" ends them. Gives the index of the
// first source, or nothing after reporting a flag it does not know.
// How the check tells what it found.
enum class DiagnosticsFormat { kText, kJson, kSarif };

std::optional<std::size_t> ReadFlags(const std::vector<std::string>& arguments,
                                     WarningSwitches& switches, std::string& stdin_name,
                                     DiagnosticsFormat& format, bool& fix, Console& console,
                                     DiagnosticStyle style) {
  std::size_t k = 1;
  for (; k < arguments.size(); ++k) {
    const std::string& flag = arguments[k];
    if (flag == "--") return k + 1;
    if (flag == "--fix") {
      fix = true;
      continue;
    }
    if (flag == "--diagnostics-format=json" || flag == "--diagnostics-format=sarif" ||
        flag == "--diagnostics-format=text") {
      format = flag.ends_with("json")    ? DiagnosticsFormat::kJson
               : flag.ends_with("sarif") ? DiagnosticsFormat::kSarif
                                         : DiagnosticsFormat::kText;
      continue;
    }
    if (flag == "--stdin-filename" && k + 1 < arguments.size()) {
      stdin_name = arguments[++k];
      continue;
    }
    if (flag.size() < 2 || flag[0] != '-') break;
    if (flag == "-w") {
      switches.on.fill(false);
      continue;
    }
    const bool off = flag.starts_with("-Wno-");
    const std::string_view name = std::string_view(flag).substr(off ? 5 : 2);
    const auto* known = std::find(kWarningNames.begin(), kWarningNames.end(), name);
    if (flag.starts_with("-W") && known != kWarningNames.end()) {
      switches.on.at(static_cast<std::size_t>(known - kWarningNames.begin())) = !off;
      continue;
    }
    std::string message = "unknown flag '" + flag + "' for --check; the flags are -w, ";
    for (const std::string_view kind : kWarningNames) {
      message += "-Wno-" + std::string(kind) + ", ";
    }
    message +=
        "--fix, --diagnostics-format=json|sarif|text, --stdin-filename NAME for \"-\", and -- "
        "before a source whose name begins with \"-\"";
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError, message, style));
    return std::nullopt;
  }
  return k;
}

struct Tally {
  int errors = 0;
  int warnings = 0;
  bool unreadable = false;
};

// A source that could not be read, as a finding of the whole file.
Finding UnreadableFinding(const FatalError& error) {
  Finding finding;
  finding.code = "unreadable";
  std::string text = FatalErrorDiagnostic(error, {}, {});
  const std::string prefix = std::string(kProgramName) + ": error: ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  finding.message = std::move(text);
  return finding;
}

std::string Counted(int count, std::string_view word) {
  std::string text = std::to_string(count) + " " + std::string(word);
  if (count != 1) text += 's';
  return text;
}

// `bytes` of a source with the certain fixes of `findings` made: each an
// edit of its line, the lines cut as the loader cuts them.
std::string WithFixes(const std::string& bytes, const std::vector<Finding>& findings) {
  std::vector<std::size_t> line_starts;
  ForEachSourceLine(bytes, [&](const SourceTextLine& line) { line_starts.push_back(line.start); });
  std::string fixed = bytes;
  // From the end, so that no edit moves the place of another.
  for (std::size_t k = findings.size(); k-- > 0;) {
    const Finding& finding = findings[k];
    if (!finding.fix || finding.line == 0 || finding.line > line_starts.size()) continue;
    const std::size_t start = line_starts[finding.line - 1] + finding.fix->range.start;
    fixed.replace(start, finding.fix->range.end - finding.fix->range.start, finding.fix->text);
  }
  return fixed;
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
  // two names, the lines.
  // With `text`, that is the source's content, and the name is not looked
  // up on disk.
  void Check(const std::string& argument, InputFile* text = nullptr) {
    ArgumentList arguments(store_);
    arguments.Add(argument, IsRootedPath(platform_.path_syntax(), argument));
    // Every prompt answered with Enter, so that the names take the room
    // they take in a compile run that asks for nothing.
    UnattendedConsole silent;
    const FileNames names = SettleFileNames(arguments, kPlainExtension, platform_.path_syntax(),
                                            platform_.name_lookup(), silent, store_);
    const std::string& source = names.source.value();
    if (text != nullptr) {
      file_ = source;
      checker_.emplace(store_, file_, switches_);
      checker_->Check(*text);
      return;
    }
    if (!fix_) {
      const auto file = platform_.files().OpenForReading(source);
      StartCheck(source, file->name());
      checker_->Check(*file);
      return;
    }
    // To fix the source, its bytes are held: checked, fixed, written back
    // and checked again, so that what is reported is what remains.
    SourceRewrite rewrite(platform_.files(), source);
    StartCheck(source, rewrite.spelled_name());
    const std::string& bytes = rewrite.original();
    TextInputFile input(bytes, file_);
    checker_->Check(input);
    const std::string fixed = WithFixes(bytes, checker_->TakeFindings());
    if (fixed != bytes) rewrite.Replace(fixed);
    // What was fixed is counted no more: the check of the fixed text is.
    checker_.emplace(store_, file_, switches_);
    TextInputFile again(fixed, file_);
    checker_->Check(again);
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
    return result;
  }

  // Writes what the check found, in line order, or keeps it in `collected`
  // for a document of them all; once, when the check ended or failed.
  void WriteFindings(std::vector<FileFinding>* collected = nullptr) {
    if (!checker_) return;
    std::string text;
    for (Finding& finding : checker_->TakeFindings()) {
      if (collected != nullptr) {
        collected->push_back({file_, std::move(finding)});
      } else {
        text += FindingDiagnostic(finding, file_, style_);
      }
    }
    tally_.errors += checker_->errors();
    tally_.warnings += checker_->warnings();
    if (!text.empty()) console_.WriteDiagnostic(text);
  }

 private:
  // Starts the check of the opened source `source`, which the host spells
  // `spelled` (empty when it keeps no name of its own).
  void StartCheck(const std::string& source, const std::string& spelled) {
    file_ = spelled.empty() ? source : spelled;
    checker_.emplace(store_, file_, switches_);
    const std::string ambiguity = CaseAmbiguityMessage(
        "source file", source, platform_.name_lookup().Matches(source), "read");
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
  TextInputFile input(text, name);
  try {
    check.Check(name, &input);
  } catch (const FatalError&) {  // NOLINT(bugprone-empty-catch): a name no store holds
  }
  return check.TakeResult();
}

int RunCheckMode(Platform& platform) {
  Console& console = platform.console();
  const DiagnosticStyle style = console.StyleOfDiagnostics();
  const std::vector<std::string> arguments = platform.Arguments();
  WarningSwitches switches;
  // "-" is standard input, named so in the diagnostics.
  std::string stdin_name = "<stdin>";
  DiagnosticsFormat format = DiagnosticsFormat::kText;
  bool fix = false;
  const std::optional<std::size_t> first_source =
      ReadFlags(arguments, switches, stdin_name, format, fix, console, style);
  std::vector<FileFinding> collected;
  std::vector<FileFinding>* document = format == DiagnosticsFormat::kText ? nullptr : &collected;
  if (!first_source) return kCheckUnreadable;
  if (*first_source >= arguments.size()) {
    console.WriteDiagnostic(DiagnosticLine(
        kProgramName, Severity::kError, "--check needs the names of the sources to check", style));
    return kCheckUnreadable;
  }
  Tally tally;
  for (std::size_t i = *first_source; i < arguments.size(); ++i) {
    if (arguments[i].empty()) {
      ++tally.errors;
      console.WriteDiagnostic(DiagnosticLine(
          kProgramName, Severity::kError,
          "argument " + std::to_string(i + 1) + " is an empty source file name", style));
      continue;
    }
    SourceCheck check(platform, tally, switches, style);
    check.SetFix(fix);
    // A source that cannot be read is reported after what was found in it
    // so far, and the others are still checked.
    try {
      if (arguments[i] == "-") {
        const std::string text = ReadWholeInput(console);
        TextInputFile input(text, stdin_name);
        check.Check(stdin_name, &input);
      } else {
        check.Check(arguments[i]);
      }
      check.WriteFindings(document);
    } catch (const FatalError& error) {
      ++tally.errors;
      if (error.kind() == ErrorKind::kHostFailure) tally.unreadable = true;
      check.WriteFindings(document);
      if (document == nullptr) {
        console.WriteDiagnostic(FatalErrorDiagnostic(error, {}, style));
      } else {
        document->push_back({arguments[i], UnreadableFinding(error)});
      }
    }
  }
  if (document != nullptr) {
    // One document for the run, on standard output.
    console.Write(format == DiagnosticsFormat::kJson ? JsonDiagnostics(collected)
                                                     : SarifLog(collected, platform.path_syntax()));
    console.Flush();
  } else if (tally.errors + tally.warnings > 0) {
    std::string summary;
    if (tally.errors > 0) summary += Counted(tally.errors, "error");
    if (tally.errors > 0 && tally.warnings > 0) summary += " and ";
    if (tally.warnings > 0) summary += Counted(tally.warnings, "warning");
    summary += " in " + Counted(static_cast<int>(arguments.size() - *first_source), "file");
    console.WriteDiagnostic(summary + "\n");
  }
  if (tally.unreadable) return kCheckUnreadable;
  return tally.errors > 0 ? kCheckFoundErrors : kCheckClean;
}

}  // namespace syllabra
