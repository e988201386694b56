#include "driver/mode_table.h"

#include <array>
#include <string>
#include <vector>

#include "driver/check_mode.h"
#include "driver/diff_mode.h"
#include "driver/format_mode.h"
#include "driver/list_mode.h"
#include "driver/server_mode.h"
#include "driver/test_mode.h"

namespace syllabra {
namespace {

constexpr std::array kModes = {
    ModeRow{kListOption, RunListMode, "COMPILE --list FILE...",
            "     Writes object files back as source text on screen, each with a header\r\n"
            "     naming its layout and the command that rebuilds it\r\n",
            "0 every file listed; 1 a file was no object file; 2 a file could not be read"},
    ModeRow{"--check", RunCheckMode, "COMPILE --check FILE...",
            "     Checks every rule of the sources and reports every problem on\r\n"
            "     standard error, as file:line:column; writes nothing\r\n",
            "0 no errors; 1 a source has an error; 2 a source could not be read"},
    ModeRow{"--format", RunFormatMode, "COMPILE --format [--check | --diff] FILE...",
            "     Rewrites sources in their canonical form, proved to compile to the\r\n"
            "     same bytes; --check and --diff only tell what would change\r\n",
            "0 nothing to change or all written; 1 a file would change or holds rules "
            "with errors; 2 a file could not be read or written, or a wrong flag; 3 the "
            "proof failed"},
    ModeRow{"--diff", RunDiffMode, "COMPILE --diff OLD NEW",
            "     Lists the rules added, removed, changed and moved between two versions\r\n"
            "     of a table, sources or object files, judged by what they compile to\r\n",
            "0 the two compile alike; 1 they differ; 2 a file could not be read or compared, or "
            "a wrong flag; with --git-driver 0 once it has reported"},
    ModeRow{"--test", RunTestMode, "COMPILE --test EXPECTATIONS [SOURCE...]",
            "     Checks that each pattern's rule in the sources compiles to the codes\r\n"
            "     an expectation gives (not how a word is spoken)\r\n",
            "0 every expectation held; 1 one failed; 2 a file could not be read, an expectation "
            "or a rule does not compile, or a wrong flag"},
    ModeRow{"--lsp", RunServerMode, "COMPILE --lsp",
            "     Serves the Language Server Protocol to an editor on standard input\r\n"
            "     and output\r\n",
            "0 after a shutdown request; 1 without one"},
};

}  // namespace

std::span<const ModeRow> ModeTable() { return kModes; }

const ModeRow* ModeOf(Platform& platform) {
  const std::vector<std::string> arguments = platform.Arguments();
  if (arguments.empty()) return nullptr;
  for (const ModeRow& mode : kModes) {
    if (arguments.front() == mode.name) return &mode;
  }
  return nullptr;
}

std::string MoreModesText() {
  std::string text = "\r\nMore modes:\r\n";
  for (const ModeRow& mode : kModes) {
    text += mode.usage;
    text += "\r\n";
    text += mode.description;
  }
  return text;
}

}  // namespace syllabra
