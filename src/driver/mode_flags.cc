/*
 * Reads the arguments of a mode into a ModeFlags, driven by one table whose rows pair each flag
 * with the function that applies it. A word is looked up among the flags the mode accepts, its
 * value is split off or taken from the next argument, and the row's function stores it or gives
 * back a message. The first message is written as a diagnostic and ends the reading with no
 * result. Usage texts are built from the same rows, so they follow the table.
 */
#include "driver/mode_flags.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "errors/diagnostic.h"
#include "text/quoted.h"

namespace syllabra {
namespace {

// "a, b and c".
template <typename Words>
std::string Listed(const Words& words) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Two words give "a and b"; one stands alone, and none gives an empty text.
    if (i > 0) list += i + 1 == words.size() ? " and " : ", ";
    list += words[i];
  }
  return list;
}

std::optional<std::string> TakeHelp(ModeFlags& flags, std::string_view /*value*/) {
  flags.help = true;
  return std::nullopt;
}

std::optional<std::string> TakeNoWarnings(ModeFlags& flags, std::string_view /*value*/) {
  // Both sets are cleared, whatever the mode. Flags apply in the order they are read, so a -W
  // after -w turns its kind on again.
  flags.warnings.on.fill(false);
  flags.test_warnings.on.fill(false);
  return std::nullopt;
}

// Turns the warning `kind` of `names` on or off in `on`; false for a kind
// that is none of them.
template <typename Names, typename Switches>
bool SwitchWarning(const Names& names, Switches& on, std::string_view kind, bool off) {
  const auto* known = std::find(names.begin(), names.end(), kind);
  if (known == names.end()) return false;
  // A kind's position in the names is its index in the switches, so the two must keep the same
  // order.
  on.at(static_cast<std::size_t>(known - names.begin())) = !off;
  return true;
}

// --test has kinds of warning of its own; every other mode, --check's.
std::optional<std::string> TakeWarning(ModeFlags& flags, std::string_view value) {
  const bool off = value.starts_with("no-");
  // "no-duplicate-rule" gives the kind "duplicate-rule" with off set.
  const std::string_view kind = off ? value.substr(3) : value;
  // ReadModeFlags sets the mode before it applies the first flag, which this choice relies on.
  const bool test = flags.mode == kTestMode;
  if (test ? SwitchWarning(kTestWarningNames, flags.test_warnings.on, kind, off)
           : SwitchWarning(kWarningNames, flags.warnings.on, kind, off)) {
    return std::nullopt;
  }
  return "unknown kind of warning " + Quoted(kind) + " in " + Quoted("-W" + std::string(value)) +
         "; the kinds are " + (test ? Listed(kTestWarningNames) : Listed(kWarningNames));
}

std::optional<std::string> TakeGitDriver(ModeFlags& flags, std::string_view /*value*/) {
  flags.git_driver = true;
  return std::nullopt;
}

std::optional<std::string> TakeFix(ModeFlags& flags, std::string_view /*value*/) {
  flags.fix = true;
  return std::nullopt;
}

std::optional<std::string> TakeDiagnosticsFormat(ModeFlags& flags, std::string_view value) {
  if (value == "text") {
    flags.diagnostics_format = DiagnosticsFormat::kText;
  } else if (value == "json") {
    flags.diagnostics_format = DiagnosticsFormat::kJson;
  } else if (value == "sarif") {
    flags.diagnostics_format = DiagnosticsFormat::kSarif;
  } else {
    return "unknown diagnostics format " + Quoted(value) + "; the formats are text, json and sarif";
  }
  return std::nullopt;
}

std::optional<std::string> TakeCheck(ModeFlags& flags, std::string_view /*value*/) {
  flags.check = true;
  return std::nullopt;
}

std::optional<std::string> TakeDiff(ModeFlags& flags, std::string_view /*value*/) {
  flags.diff = true;
  return std::nullopt;
}

std::optional<std::string> TakeContext(ModeFlags& flags, std::string_view value) {
  std::size_t lines = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), lines);
  // The whole value must be digits: "3x" stops before the x and is refused, as is "-1", since the
  // type is unsigned. A number too large still consumes all its digits, so it passes here and
  // becomes the largest count below.
  if (value.empty() || end != value.data() + value.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    return "-U takes a number of lines, not " + Quoted(value);
  }
  // More lines than any file has show the whole file.
  flags.context = error == std::errc() ? lines : std::numeric_limits<std::size_t>::max();
  return std::nullopt;
}

std::optional<std::string> TakeStdinName(ModeFlags& flags, std::string_view value) {
  flags.stdin_name = value;
  return std::nullopt;
}

// Accepts a flag that changes nothing; its row still needs a function, as ReadModeFlags calls it
// without a test.
std::optional<std::string> TakeNothing(ModeFlags& /*flags*/, std::string_view /*value*/) {
  return std::nullopt;
}

// An empty value name marks a flag that takes no value, and a non-empty third field replaces the
// usage text otherwise put together. A new row has no effect in a mode until that mode also lists
// the name as accepted.
constexpr std::array kFlags = {
    FlagRow{"--help", "", "", "show this text and end", TakeHelp},
    FlagRow{"-w", "", "", "turn every warning off", TakeNoWarnings},
    FlagRow{"-W", "KIND", "-W[no-]KIND",
            "turn the warnings of KIND on, or off with no-: duplicate-rule, conflicting-rule, "
            "byte-order-mark, ambiguous-case (for --test: duplicate-expectation, several-rules)",
            TakeWarning},
    FlagRow{"--fix", "", "",
            "write every certain fix into the source, each told on standard error, and "
            "report what remains; with \"-\", write the fixed text to standard output",
            TakeFix},
    FlagRow{"--diagnostics-format", "FORMAT", "",
            "text, without the flag; json, one JSON document (of diagnostics in gcc's shape), "
            "or sarif, one SARIF 2.1.0 log, on standard output",
            TakeDiagnosticsFormat},
    FlagRow{"--check", "", "", "name each file that would change on standard output; write nothing",
            TakeCheck},
    FlagRow{"--diff", "", "", "print a unified diff of what would change; write nothing", TakeDiff},
    FlagRow{"-U", "N", "", "show N lines of context in the diff, not 3", TakeContext},
    FlagRow{"--stdin-filename", "NAME", "",
            "the name of standard input (\"-\") in all that is told of it; <stdin> without it",
            TakeStdinName},
    FlagRow{"--git-driver", "", "",
            "take the seven arguments git gives a diff driver (path, old file, old hex, old "
            "mode, new file, new hex, new mode) for OLD NEW, and end with status 0 once reported",
            TakeGitDriver},
    FlagRow{"--stdio", "", "",
            "speak on standard input and output, as always (for clients that add it)", TakeNothing},
};

bool IsShort(std::string_view name) { return name.size() == 2; }

// The flag that `word` names, or null: a long one by its name up to any
// "=", a short one by its first two characters.
const FlagRow* FlagOf(std::string_view word, std::span<const std::string_view> accepted) {
  // "--diagnostics-format=json" is looked up as "--diagnostics-format", and "-U5" as "-U". Without
  // a "=", the long word is taken whole.
  const std::string_view name =
      word.starts_with("--") ? word.substr(0, word.find('=')) : word.substr(0, 2);
  // --help works in every mode without being listed as accepted.
  if (name != "--help" && std::find(accepted.begin(), accepted.end(), name) == accepted.end()) {
    return nullptr;
  }
  return FlagNamed(name);
}

std::string UnknownFlagMessage(std::string_view word, std::string_view mode,
                               std::span<const std::string_view> accepted) {
  std::vector<std::string> names;
  // Every accepted name must have a row in kFlags, because the pointer is used here without a null
  // test.
  for (const std::string_view name : accepted) names.push_back(FlagUsage(*FlagNamed(name)));
  names.emplace_back("--help");
  return "unknown flag " + Quoted(word) + " for " + std::string(mode) + "; the flags are " +
         Listed(names) + ", and -- before a file whose name begins with \"-\"";
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run; it is null for a
// name with no row.
const FlagRow* FlagNamed(std::string_view name) {
  const auto* flag = std::find_if(kFlags.begin(), kFlags.end(),
                                  [name](const FlagRow& row) { return row.name == name; });
  return flag == kFlags.end() ? nullptr : flag;
}

std::string FlagUsage(const FlagRow& flag) {
  if (!flag.shown.empty()) return std::string(flag.shown);
  if (flag.value_name.empty()) return std::string(flag.name);
  // Gives "-U N" for a short flag and "--stdin-filename=NAME" for a long one.
  return std::string(flag.name) + (IsShort(flag.name) ? " " : "=") + std::string(flag.value_name);
}

std::optional<ModeFlags> ReadModeFlags(std::span<const std::string> arguments,
                                       std::string_view mode,
                                       std::span<const std::string_view> accepted,
                                       Console& console) {
  ModeFlags flags;
  flags.mode = mode;
  const auto refuse = [&](const std::string& message) {
    console.WriteDiagnostic(
        DiagnosticLine(kProgramName, Severity::kError, message, console.StyleOfDiagnostics()));
    return std::nullopt;
  };
  bool files_only = false;
  // Argument 0 is passed over.
  for (std::size_t k = 1; k < arguments.size(); ++k) {
    const std::string& word = arguments[k];
    // A lone "-" or an empty word is too short to be a flag and counts as a file. The position is
    // kept counting from 1, so the word at index 1 is recorded as 2.
    if (files_only || word.size() < 2 || word[0] != '-') {
      flags.files.push_back({word, k + 1});
      continue;
    }
    if (word == "--") {
      files_only = true;
      continue;
    }
    const FlagRow* flag = FlagOf(word, accepted);
    if (flag == nullptr) return refuse(UnknownFlagMessage(word, mode, accepted));
    // What follows the flag's name in its own argument.
    const std::string_view attached = std::string_view(word).substr(flag->name.size());
    std::string value;
    if (flag->value_name.empty()) {
      // "-wx" is told as an unknown flag, while "--check=1" is told that --check takes no value.
      if (!attached.empty()) {
        return refuse(IsShort(flag->name) ? UnknownFlagMessage(word, mode, accepted)
                                          : Quoted(flag->name) + " takes no value");
      }
    } else if (!attached.empty()) {
      // "-Wno-ambiguous-case" keeps all that follows "-W". "--stdin-filename=" gives an empty
      // value and does not reach for the next argument.
      value = attached.substr(IsShort(flag->name) ? 0 : 1);  // the long one's "=" dropped
    } else if (k + 1 < arguments.size()) {
      // The next argument is taken even if it begins with "-", and stepping k keeps it from being
      // read again as a flag or file.
      value = arguments[++k];
    } else {
      return refuse(Quoted(flag->name) + " needs a value, " + std::string(flag->value_name));
    }
    // Applied at once, so where a flag with a value is repeated, the last one counts.
    if (std::optional<std::string> wrong = flag->take(flags, value)) return refuse(*wrong);
  }
  return flags;
}

}  // namespace syllabra
