#include "driver/format_mode.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/rule_syntax_error.h"
#include "driver/exit_status.h"
#include "driver/memory_run.h"
#include "driver/source_rewrite.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "output/format_source.h"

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
    // A file to be rewritten is held from the read to the replacement; one
    // only looked at is read as any source.
    std::optional<SourceRewrite> rewrite;
    try {
      if (from_input) {
        original = ReadWholeInput(console_);
      } else if (flags_.check || flags_.diff) {
        const auto file = platform_.files().OpenForReading(name);
        original = ReadWhole(*file);
        file->Close();
      } else {
        rewrite.emplace(platform_.files(), name);
        original = rewrite->original();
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

namespace {

// What the original text compiles to, rule by rule and as whole runs in
// every layout, found once for every text held against it.
class OriginalEvidence {
 public:
  explicit OriginalEvidence(std::string_view original) : rules_(CompileEachRule(original)) {
    for (const std::vector<std::string>& options : kLayoutOptions) {
      runs_.push_back(RunInMemory(ArgumentsWith(options), "SOURCE.EXC", original));
    }
  }

  std::optional<std::string> FailureOf(std::string_view formatted) const {
    const std::vector<CompiledRule> after = CompileEachRule(formatted);
    if (rules_.size() != after.size()) return "the number of rules changed";
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      if (rules_[i] != after[i]) return "rule " + std::to_string(i + 1) + " compiles otherwise";
    }
    for (std::size_t k = 0; k < kLayoutOptions.size(); ++k) {
      const MemoryRun& old_run = runs_[k];
      if (old_run.status != 0) continue;  // only a source that compiles is run whole
      const std::vector<std::string>& options = kLayoutOptions[k];
      const MemoryRun new_run = RunInMemory(ArgumentsWith(options), "SOURCE.EXC", formatted);
      if (new_run.status != 0 || new_run.report != old_run.report ||
          new_run.object != old_run.object) {
        return "a whole run " +
               (options.empty() ? std::string("in the plain layout") : "with " + options.front()) +
               " ends otherwise";
      }
    }
    return std::nullopt;
  }

 private:
  static std::vector<std::string> ArgumentsWith(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"SOURCE.EXC", "SOURCE.EXS"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
  }

  std::vector<CompiledRule> rules_;
  std::vector<MemoryRun> runs_;
};

}  // namespace

FormatOutcome FormatWithProof(std::string_view original, std::string_view name,
                              const std::function<void(const RuleSyntaxError&)>& on_error) {
  FormatOutcome outcome;
  outcome.text = FormatSource(original, name, ListingStyle::kReadable, on_error);
  // A text that changes nothing needs no proof.
  if (outcome.text == original) return outcome;
  const OriginalEvidence evidence(original);
  outcome.proof_failure = evidence.FailureOf(outcome.text);
  if (!outcome.proof_failure) {
    // A second formatting must change nothing, or the form is no canonical one.
    if (FormatSource(outcome.text, name, ListingStyle::kReadable) != outcome.text) {
      outcome.proof_failure = "a second formatting changes it again";
    }
    return outcome;
  }
  // A readable form that the text store no longer holds is written in the
  // shortest form instead.
  std::string shortest = FormatSource(original, name, ListingStyle::kShortest);
  if (shortest != original && evidence.FailureOf(shortest)) return outcome;
  outcome.text = std::move(shortest);
  outcome.proof_failure.reset();
  // A second formatting must change nothing, or the form is no canonical one.
  if (FormatSource(outcome.text, name, ListingStyle::kShortest) != outcome.text) {
    outcome.proof_failure = "a second formatting changes it again";
  }
  return outcome;
}

std::optional<std::string> FormatProofFailure(std::string_view original,
                                              std::string_view formatted) {
  if (formatted == original) return std::nullopt;
  return OriginalEvidence(original).FailureOf(formatted);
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
