#include "driver/format_mode.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/rule_syntax_error.h"
#include "driver/exit_status.h"
#include "driver/format_proof.h"
#include "driver/source_rewrite.h"
#include "errors/diagnostic.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "output/format_source.h"

namespace syllabra {
namespace {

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
    std::optional<FileIdentity> identity;
    try {
      if (from_input) {
        original = ReadWholeInput(console_);
      } else {
        const auto file = platform_.files().OpenForReading(name);
        identity = file->identity();
        original = ReadWhole(*file);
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
    for (const std::string& note : outcome.notes) {
      Diagnose(DiagnosticLine(kProgramName, Severity::kNote, shown + ": " + note,
                              console_.StyleOfDiagnostics()));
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
      RewriteSource(platform_.files(), name, identity, original, formatted);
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
