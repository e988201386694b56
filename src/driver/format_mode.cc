#include "driver/format_mode.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/rule_syntax_error.h"
#include "driver/exit_status.h"
#include "driver/memory_run.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "output/format_source.h"
#include "output/replace_file.h"

namespace syllabra {
namespace {

// The three layouts, as the options that choose them.
const std::vector<std::vector<std::string>> kLayoutOptions = {{}, {"/C"}, {"/A"}};

struct Flags {
  bool check = false;
  bool diff = false;
  std::string stdin_name = "<stdin>";
  std::vector<std::string> files;
};

std::string ReadAll(InputFile& file) {
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t got; (got = file.Read(buffer)) != 0;) bytes.append(buffer, got);
  return bytes;
}

std::string ReadInput(Console& console) {
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t got; (got = console.ReadInput(buffer)) != 0;) bytes.append(buffer, got);
  return bytes;
}

// The lines of `text` with their line ends, for the diff.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

class Formatter {
 public:
  Formatter(Platform& platform, const Flags& flags)
      : platform_(platform), console_(platform.console()), flags_(flags) {}

  int Run() {
    int status = kFormatDone;
    for (const std::string& name : flags_.files) status = std::max(status, Format(name));
    return status;
  }

 private:
  int Format(const std::string& name) {
    const bool from_input = name == "-";
    const std::string shown = from_input ? flags_.stdin_name : name;
    std::string original;
    std::optional<FileIdentity> identity;
    try {
      if (from_input) {
        original = ReadInput(console_);
      } else {
        const auto file = platform_.files().OpenForReading(name);
        identity = file->identity();
        original = ReadAll(*file);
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
    const int errors = has_errors ? kFormatWouldChange : kFormatDone;
    if (flags_.check || flags_.diff) {
      if (formatted == original) return errors;
      console_.Write(flags_.check ? shown + "\n" : UnifiedDiff(shown, original, formatted));
      console_.Flush();
      return kFormatWouldChange;
    }
    if (from_input) {
      console_.Write(formatted);
      console_.Flush();
      return errors;
    }
    if (formatted == original) return errors;
    try {
      ReplaceFile(platform_.files(), name, formatted, [&](const ReplacementTarget& target) {
        RefuseIfChanged(name, identity, original, target);
      });
    } catch (const FatalError& error) {
      Diagnose(FatalErrorDiagnostic(error, {}, console_.StyleOfDiagnostics()));
      return kFormatUnreadable;
    }
    return errors;
  }

  // A file that changed since it was read, another save of an editor
  // perhaps, is not written over.
  void RefuseIfChanged(const std::string& name, const std::optional<FileIdentity>& identity,
                       const std::string& original, const ReplacementTarget& target) {
    if (identity && target.entry.identity != *identity) {
      RefuseReplacement(target, "it is another file than the one read");
    }
    const auto again = platform_.files().OpenForReading(name);
    if (ReadAll(*again) != original) RefuseReplacement(target, "it changed since it was read");
  }

  void Diagnose(std::string_view text) { console_.WriteDiagnostic(text); }

  Platform& platform_;
  Console& console_;
  const Flags& flags_;
};

// Reads the formatter's flags, then its files; false with a diagnostic for
// a flag it does not know.
bool ReadFlags(const std::vector<std::string>& arguments, Flags& flags, Console& console) {
  bool files_only = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (files_only || word == "-" || !word.starts_with("-")) {
      flags.files.push_back(word);
      files_only = files_only || !flags.files.empty();
    } else if (word == "--") {
      files_only = true;
    } else if (word == "--check") {
      flags.check = true;
    } else if (word == "--diff") {
      flags.diff = true;
    } else if (word == "--stdin-filename" && i + 1 < arguments.size()) {
      flags.stdin_name = arguments[++i];
    } else {
      console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError,
                                             "--format: unknown flag '" + word + "'",
                                             console.StyleOfDiagnostics()));
      return false;
    }
  }
  if (flags.files.empty()) {
    console.WriteDiagnostic(DiagnosticLine(kProgramName, Severity::kError,
                                           "--format: no file to format",
                                           console.StyleOfDiagnostics()));
    return false;
  }
  return true;
}

}  // namespace

int RunFormatMode(Platform& platform) {
  Flags flags;
  if (!ReadFlags(platform.Arguments(), flags, platform.console())) return kFormatUnreadable;
  return Formatter(platform, flags).Run();
}

FormatOutcome FormatWithProof(std::string_view original, std::string_view name,
                              const std::function<void(const RuleSyntaxError&)>& on_error) {
  FormatOutcome outcome;
  outcome.text = FormatSource(original, name, ListingStyle::kReadable, on_error);
  outcome.proof_failure = FormatProofFailure(original, outcome.text);
  if (!outcome.proof_failure) return outcome;
  // A readable form that the text store no longer holds is written in the
  // shortest form instead.
  std::string shortest = FormatSource(original, name, ListingStyle::kShortest);
  if (!FormatProofFailure(original, shortest)) {
    outcome.text = std::move(shortest);
    outcome.proof_failure.reset();
  }
  return outcome;
}

std::optional<std::string> FormatProofFailure(std::string_view original,
                                              std::string_view formatted) {
  const std::vector<CompiledRule> before = CompileEachRule(original);
  const std::vector<CompiledRule> after = CompileEachRule(formatted);
  if (before.size() != after.size()) return "the number of rules changed";
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) return "rule " + std::to_string(i + 1) + " compiles otherwise";
  }
  for (const std::vector<std::string>& options : kLayoutOptions) {
    std::vector<std::string> arguments = {"SOURCE.EXC", "SOURCE.EXS"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const MemoryRun old_run = RunInMemory(arguments, "SOURCE.EXC", original);
    if (old_run.status != 0) continue;  // only a source that compiles is run whole
    const MemoryRun new_run = RunInMemory(arguments, "SOURCE.EXC", formatted);
    if (new_run.status != 0 || new_run.report != old_run.report ||
        new_run.object != old_run.object) {
      return "a whole run " +
             (options.empty() ? std::string("in the plain layout") : "with " + options.front()) +
             " ends otherwise";
    }
  }
  return std::nullopt;
}

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after) {
  if (before == after) return {};
  const std::vector<std::string_view> a = Lines(before);
  const std::vector<std::string_view> b = Lines(after);
  // The longest common subsequence, from the end; one hunk of the whole
  // file is enough for a source, whose rules keep their lines.
  // Beyond a few million pairs the old lines simply go and the new come.
  constexpr std::size_t kMostPairs = std::size_t{1} << 22;
  const bool compare = a.size() * b.size() <= kMostPairs;
  std::vector<std::vector<unsigned>> common(compare ? a.size() + 1 : 1,
                                            std::vector<unsigned>(compare ? b.size() + 1 : 1, 0));
  for (std::size_t i = compare ? a.size() : 0; i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::string diff = "--- a/" + std::string(name) + "\n+++ b/" + std::string(name) + "\n";
  diff += "@@ -1," + std::to_string(a.size()) + " +1," + std::to_string(b.size()) + " @@\n";
  const auto line = [&](char mark, std::string_view text) {
    diff += mark;
    diff += text;
    if (!text.ends_with('\n')) diff += "\n\\ No newline at end of file\n";
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() || j < b.size()) {
    if (compare && i < a.size() && j < b.size() && a[i] == b[j]) {
      line(' ', a[i++]);
      ++j;
    } else if (compare ? i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])
                       : i < a.size()) {
      line('-', a[i++]);
    } else {
      line('+', b[j++]);
    }
  }
  return diff;
}

}  // namespace syllabra
