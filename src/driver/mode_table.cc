/*
 * Keeps the table of modes that a first argument such as --check chooses, and derives from it both
 * the reading of a mode's arguments and the help. ModeOf gives the row, or null when no mode
 * matches; ReadModeFlagsOf then takes that row and gives either the flags or an exit status. The
 * help functions build their text from the same rows and get each flag's wording through
 * FlagNamed, so a new row appears in the help without further code there.
 */
#include "driver/mode_table.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "errors/diagnostic.h"
#include "text/line_end.h"
#include "text/quoted.h"

namespace syllabra {
namespace {

constexpr std::string_view kIndent = "     ";

// Each name in these lists must be one that FlagNamed knows, since the help functions dereference
// its result without a test for null. --help stays out of them because ModeHelpText adds it for
// every mode.
constexpr std::array<std::string_view, 0> kListFlags = {};
constexpr std::array<std::string_view, 5> kCheckFlags = {
    "-w", "-W", "--fix", "--diagnostics-format", "--stdin-filename"};
constexpr std::array<std::string_view, 4> kFormatFlags = {"--check", "--diff", "-U",
                                                          "--stdin-filename"};
constexpr std::array<std::string_view, 2> kDiffFlags = {"--diagnostics-format", "--git-driver"};
constexpr std::array<std::string_view, 4> kTestFlags = {"-w", "-W", "--diagnostics-format",
                                                        "--stdin-filename"};
constexpr std::array<std::string_view, 1> kServerFlags = {"--stdio"};

// Descriptions carry their own indent and line ends because they are appended as they stand; the
// statuses hold no line breaks because Wrapped places them. The flag spans point into the lists
// above, which live as long as the program.
constexpr std::array kModes = {
    ModeRow{ModeId::kList, "--list", kListFlags, "FILE...",
            "--list needs object file names: compile --list FILE...",
            "     Writes object files back as source text on screen, each with a header\r\n"
            "     naming its layout and the command that rebuilds it\r\n",
            "0 every file listed; 1 a file was no object file; 2 a file could not be read, or a "
            "wrong flag",
            kListUnreadable},
    ModeRow{ModeId::kCheck, "--check", kCheckFlags, "FILE... | -",
            "--check needs the names of the sources to check",
            "     Checks every rule of the sources and reports every problem on\r\n"
            "     standard error, as file:line:column; writes nothing\r\n",
            "0 no errors; 1 a source has an error; 2 a source could not be read, or a wrong flag",
            kCheckUnreadable},
    ModeRow{ModeId::kFormat, "--format", kFormatFlags, "FILE... | -", "--format: no file to format",
            "     Rewrites sources in their canonical form, proved to compile to the\r\n"
            "     same bytes; --check and --diff only tell what would change\r\n",
            "0 nothing to change or all written; 1 a file would change; 2 a file could not be "
            "read or written, or a wrong flag; 3 the proof failed; 4 a file holds rules with "
            "errors",
            kFormatUnreadable},
    ModeRow{ModeId::kDiff, "--diff", kDiffFlags, "OLD NEW",
            "--diff compares two files: compile --diff OLD NEW",
            "     Lists the rules added, removed, changed and moved between two versions\r\n"
            "     of a table, sources or object files, judged by what they compile to\r\n",
            "0 the two compile alike; 1 they differ; 2 a file could not be read or compared, or "
            "a wrong flag; with --git-driver 0 once it has reported",
            kDiffTrouble},
    ModeRow{ModeId::kTest, kTestMode, kTestFlags, "EXPECTATIONS [SOURCE...]",
            "--test needs a file of expectations: compile --test EXPECTATIONS [SOURCE...]",
            "     Checks that each pattern's rule in the sources compiles to the codes\r\n"
            "     an expectation gives (not how a word is spoken)\r\n",
            "0 every expectation held; 1 one failed; 2 a file could not be read, an expectation "
            "or a rule does not compile, or a wrong flag",
            kTestTrouble},
    ModeRow{ModeId::kServer, "--lsp", kServerFlags, "", "",
            "     Serves the Language Server Protocol to an editor on standard input\r\n"
            "     and output\r\n",
            "0 after a shutdown request; 1 without one; 2 a wrong flag", kServerWrongFlag},
};

// For --list this gives "COMPILE --list [--] FILE...", and for --lsp, which takes no file,
// "COMPILE --lsp [FLAG]...".
std::string UsageLine(const ModeRow& mode) {
  std::string line = "COMPILE " + std::string(mode.name);
  if (!mode.flags.empty()) line += " [FLAG]...";
  if (!mode.files.empty()) line += " [--] " + std::string(mode.files);
  return line;
}

// `text` in lines of at most 79 columns after `indent`, which each line
// after the first begins with; the first goes on from `column`.
std::string Wrapped(std::string_view text, std::size_t column, std::size_t indent) {
  constexpr std::size_t kWidth = 79;
  std::string wrapped;
  while (!text.empty()) {
    std::size_t length = text.size();
    if (column + length > kWidth) {
      const std::size_t room = kWidth > column ? kWidth - column : 0;
      // From column 24 the room is 79 - 24 = 55. A blank at index 55 itself still counts, so the
      // text before it may fill all 55 columns.
      const std::size_t blank = text.rfind(' ', room);
      // A word too long for the room is kept whole and runs past the width rather than being cut.
      // This also lets the loop advance when the room is 0.
      length = blank == std::string_view::npos || blank == 0 ? text.find(' ') : blank;
      if (length == std::string_view::npos) length = text.size();
    }
    wrapped += text.substr(0, length);
    // The blanks at a break are dropped, so that the next line starts exactly at `indent` and
    // trailing blanks add no empty line.
    text.remove_prefix(length);
    while (text.starts_with(' ')) text.remove_prefix(1);
    if (!text.empty()) {
      wrapped += kLineEnd;
      wrapped += std::string(indent, ' ');
      column = indent;
    }
  }
  return wrapped;
}

// A flag's line of a mode's help: its usage, then what it does.
std::string FlagHelpLine(std::string_view usage, std::string_view help) {
  constexpr std::size_t kHelpColumn = 24;
  std::string line = "  " + std::string(usage);
  // At least two blanks part the usage from its help. "-U N" takes 6 columns and gets 18 blanks;
  // "--stdin-filename=NAME" takes 23, and 23 + 2 is over 24, so its help starts on the next line.
  if (line.size() + 2 > kHelpColumn) {
    line += kLineEnd;
    line += std::string(kHelpColumn, ' ');
  } else {
    line += std::string(kHelpColumn - line.size(), ' ');
  }
  return line + Wrapped(help, kHelpColumn, kHelpColumn) + std::string(kLineEnd);
}

}  // namespace

std::span<const ModeRow> ModeTable() { return kModes; }

// Only the first argument counts, and only in the exact spelling: "--CHECK", or "--check" after a
// file name, gives null.
const ModeRow* ModeOf(Platform& platform) {
  const std::vector<std::string> arguments = platform.Arguments();
  if (arguments.empty()) return nullptr;
  for (const ModeRow& mode : kModes) {
    if (arguments.front() == mode.name) return &mode;
  }
  return nullptr;
}

std::optional<ModeFlags> ReadModeFlagsOf(const ModeRow& mode, Platform& platform, int& status) {
  Console& console = platform.console();
  const std::vector<std::string> arguments = platform.Arguments();
  std::optional<ModeFlags> flags = ReadModeFlags(arguments, mode.name, mode.flags, console);
  // Set ahead of the tests, so that each refusal below leaves it in place. It also stays set when
  // flags are returned, so a caller may read `status` as the exit status only when the result is
  // empty.
  status = mode.wrong_usage;
  if (!flags) return std::nullopt;
  // Comes before the tests of the files, so that "--check --help" shows the help instead of
  // complaining that no file is named.
  if (flags->help) {
    console.Write(ModeHelpText(mode));
    status = kExitSuccess;
    return std::nullopt;
  }
  const auto refuse = [&](const std::string& message) {
    console.WriteDiagnostic(
        DiagnosticLine(kProgramName, Severity::kError, message, console.StyleOfDiagnostics()));
    return std::nullopt;
  };
  if (flags->files.empty() && !mode.no_files.empty()) return refuse(std::string(mode.no_files));
  if (!flags->files.empty() && mode.files.empty()) {
    return refuse(std::string(mode.name) + " takes no file: " + Quoted(flags->files.front().name));
  }
  return flags;
}

std::string MoreModesText() {
  // File mode's one flag of its own, taken off before the arguments.
  std::string text =
      "\r\nCOMPILE --quiet sourcefile objectfile [/Autoload | /Chain]\r\n"
      "     As file mode, with nothing on screen and no prompt; errors on standard\r\n"
      "     error only, the exit status as without it\r\n";
  text += "\r\nMore modes, each with --help for its flags:\r\n";
  for (const ModeRow& mode : kModes) {
    text += UsageLine(mode) + std::string(kLineEnd);
    text += mode.description;
    // --list has no flags besides --help, so its entry ends with the description.
    if (mode.flags.empty()) continue;
    std::string flags = std::string(kIndent) + "Flags:";
    for (const std::string_view name : mode.flags) {
      flags += ' ';
      flags += FlagUsage(*FlagNamed(name));
    }
    text += flags + std::string(kLineEnd);
  }
  return text;
}

std::string ModeHelpText(const ModeRow& mode) {
  std::string text = "Usage: " + UsageLine(mode) + std::string(kLineEnd);
  text += mode.description;
  text += "\r\nFlags:\r\n";
  for (const std::string_view name : mode.flags) {
    const FlagRow& flag = *FlagNamed(name);
    text += FlagHelpLine(FlagUsage(flag), flag.help);
  }
  const FlagRow& help = *FlagNamed("--help");
  text += FlagHelpLine(help.name, help.help);
  if (!mode.files.empty()) {
    text += FlagHelpLine("--",
                         "end the flags: each argument after it is a file, also one that "
                         "begins with \"-\"");
  }
  // The text goes on from column 13, the length of "Exit status: ", and its later lines are
  // indented by 2.
  text += "\r\nExit status: " + Wrapped(mode.statuses, 13, 2) + std::string(kLineEnd);
  return text;
}

}  // namespace syllabra
