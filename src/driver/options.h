#ifndef COMPILE_DRIVER_OPTIONS_H_
#define COMPILE_DRIVER_OPTIONS_H_

#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "object/file_kinds.h"
#include "platform/console.h"

namespace syllabra {

// What the options make of the object file of a file-mode run: its layout,
// and the default extension, which the last of the layout options sets.
struct ObjectOptions {
  ObjectLayout layout;
  std::string_view object_extension = kPlainExtension;
};

// How the option pass ended.
enum class OptionPassEnd {
  kContinue,           // every argument examined: go on to the file names
  kUsageShown,         // the usage text was asked for and printed
  kVersionShown,       // the version was asked for; the banner names it
  kOptionWithoutName,  // an option was given as the only argument
};

// The thirteen lines of the usage text.
extern const std::string_view kUsageText;

// Examines the arguments in order for options /C, /A, /H and /? (or with
// "-", any case, any characters after the letter) and the exact "--help"
// and "--version". Prints the usage text, or the message for an option
// without a file name, where the pass ends with it. Raises error 127 for
// an invalid option.
OptionPassEnd ReadOptions(const ArgumentList& arguments, ObjectOptions& object, Console& console);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_OPTIONS_H_
