#ifndef COMPILE_DRIVER_MODE_TABLE_H_
#define COMPILE_DRIVER_MODE_TABLE_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace syllabra {

// A mode of its own, beside the file and immediate modes: chosen by its
// first argument exactly, run before any banner, its flags after the mode
// and before its files. Adding a mode is adding a row.
struct ModeRow {
  std::string_view name;   // the first argument that chooses it: "--check"
  int (*run)(Platform&);   // returns the run's exit status
  std::string_view usage;  // its line of the help text: "COMPILE --check FILE..."
  // What it does, in the help text's indented lines.
  std::string_view description;
  // Its exit statuses, for the README and the manual to agree with.
  std::string_view statuses;
};

// Every mode of its own, in the order of the help text.
std::span<const ModeRow> ModeTable();

// The row of the mode the run's first argument chooses; null for the file
// and immediate modes.
const ModeRow* ModeOf(Platform& platform);

// The help text's lines after the usage text: one entry a mode.
std::string MoreModesText();

}  // namespace syllabra

#endif  // COMPILE_DRIVER_MODE_TABLE_H_
