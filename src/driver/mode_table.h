#ifndef COMPILE_DRIVER_MODE_TABLE_H_
#define COMPILE_DRIVER_MODE_TABLE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/mode_flags.h"
#include "platform/platform.h"

namespace syllabra {

// The modes of their own, each run by the program's top (run_program.cc),
// where a switch without a default makes the compiler name a mode that
// nothing runs.
enum class ModeId { kList, kCheck, kFormat, kDiff, kTest, kServer };

// A mode of its own, beside the file and immediate modes: chosen by its
// first argument exactly, run before any banner, its flags and files read
// after it as GNU tools read theirs. Adding a mode is adding a row, an id
// and the case that runs it.
struct ModeRow {
  ModeId id;
  std::string_view name;  // the first argument that chooses it: "--check"
  // The flags it takes besides --help, by name, in the order of its help.
  std::span<const std::string_view> flags;
  // What follows the flags in its usage line: "FILE... | -"; empty for a
  // mode that takes no file.
  std::string_view files;
  // What is said when no file is named; empty for a mode that needs none.
  std::string_view no_files;
  // What it does, in the help text's indented lines.
  std::string_view description;
  // Its exit statuses, for its help; the manual page's EXIT STATUS is held
  // to them (tests/docs).
  std::string_view statuses;
  // The status of a wrong flag, or of no file where it needs one.
  int wrong_usage;
};

// Every mode of its own, in the order of the help text.
std::span<const ModeRow> ModeTable();

// The row of the mode the run's first argument chooses; null for the file
// and immediate modes.
const ModeRow* ModeOf(Platform& platform);

// Reads the mode's flags from the run's arguments: nothing where its help
// was asked for, which is shown, or where they are wrong, which is said on
// standard error; then `status` holds the run's exit status.
std::optional<ModeFlags> ReadModeFlagsOf(const ModeRow& mode, Platform& platform, int& status);

// The help text's lines after the usage text: an entry a mode, with a line
// that names its flags.
std::string MoreModesText();

// What "compile MODE --help" shows: the usage line, what the mode does,
// each flag with what it does, and the exit statuses.
std::string ModeHelpText(const ModeRow& mode);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_MODE_TABLE_H_
