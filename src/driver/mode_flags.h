#ifndef COMPILE_DRIVER_MODE_FLAGS_H_
#define COMPILE_DRIVER_MODE_FLAGS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "compare/expectations.h"
#include "platform/console.h"
#include "text/unified_diff.h"

namespace syllabra {

// The mode whose warnings are its own.
inline constexpr std::string_view kTestMode = "--test";

// How --check, --diff and --test tell what they found.
enum class DiagnosticsFormat { kText, kJson, kSarif };

// A file named on the command line, and the number of its argument.
struct FileArgument {
  std::string name;
  std::size_t number;  // from 1, the mode's own argument being 1
};

// What the flags of a mode of its own ask for: one set for every mode, of
// which each reads the flags it takes.
struct ModeFlags {
  std::string_view mode;  // the mode's name, whose flags these are
  bool help = false;      // --help
  // --check
  WarningSwitches warnings;  // -w, -W[no-]KIND
  bool fix = false;          // --fix
  DiagnosticsFormat diagnostics_format = DiagnosticsFormat::kText;
  // --format
  bool check = false;                         // --check
  bool diff = false;                          // --diff
  std::size_t context = kDefaultDiffContext;  // -U N
  // --diff
  bool git_driver = false;  // --git-driver
  // --test
  TestWarnings test_warnings;  // -w, -W[no-]KIND
  // --check, --format and --test: the name of standard input, "-", in all
  // they tell.
  std::string stdin_name = "<stdin>";
  std::vector<FileArgument> files;
};

// A flag of the modes of their own.
struct FlagRow {
  std::string_view name;        // "--fix", "-U"; a short one is one letter
  std::string_view value_name;  // "N", "NAME"; empty for a flag without a value
  std::string_view shown;       // as the help shows it, when not NAME=VALUE or -X VALUE
  std::string_view help;        // what it does, for the mode's --help
  // Takes the flag and its value into `flags`; the reason when the value
  // is wrong.
  std::optional<std::string> (*take)(ModeFlags& flags, std::string_view value);
};

// The flag named `name` ("--help" among them); null for none.
const FlagRow* FlagNamed(std::string_view name);

// The flag as a usage line shows it: "--stdin-filename=NAME", "-U N".
std::string FlagUsage(const FlagRow& flag);

// Reads the arguments that follow the mode's name `mode`, as GNU tools
// read theirs: the flags of `accepted` (and --help) anywhere before "--",
// a flag's value after "=" or as the next argument ("-UN" or "-U N" for a
// short one), every other argument a file, "-" standard input. Prints the
// diagnostic of a flag that is unknown, lacks its value or has a wrong
// one, and gives nothing then.
std::optional<ModeFlags> ReadModeFlags(std::span<const std::string> arguments,
                                       std::string_view mode,
                                       std::span<const std::string_view> accepted,
                                       Console& console);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_MODE_FLAGS_H_
