/*
 * Walks the command line once, in order, gathering the layout options into `object` and stopping
 * early where help, the version or a lone option settles the run. Arguments that are not options
 * are passed over. The order decides the outcome: "/X --help" raises the error before --help is
 * seen.
 */
#include "driver/options.h"

#include "driver/command_hints.h"
#include "driver/mode_table.h"
#include "errors/fatal_error.h"
#include "text/upper_case.h"

namespace syllabra {

const std::string_view kUsageText =
    "Compiles an exception source file and stores the object file on disk, or\r\n"
    "compiles one exception in immediate mode, displaying results on screen.\r\n"
    "\r\n"
    "COMPILE [sourcefile [objectfile] [/Autoload | /Chain]]\r\n"
    "COMPILE exception (immediate mode)\r\n"
    "\r\n"
    "Examples:\r\n"
    "COMPILE MEDICAL.EXC MEDICAL.EXA /A\r\n"
    "     Compiles the file MEDICAL in autoload format\r\n"
    "     (file extensions optional; see documentation)\r\n"
    "\r\n"
    "COMPILE (A)NODE=AE\r\n"
    "     Immediate mode; compiler displays output on screen\r\n";

OptionPassEnd ReadOptions(const ArgumentList& arguments, ObjectOptions& object, Console& console) {
  for (int k = 1; k <= arguments.count(); ++k) {
    const std::string& argument = arguments.argument(k);
    // Must come before the switch, where the second character of "--help" is '-' and would be
    // raised as an invalid option. Unlike /H, it adds the other modes to the usage text.
    if (argument == "--help") {
      console.Write(std::string(kUsageText) + MoreModesText());
      return OptionPassEnd::kUsageShown;
    }
    if (argument == "--version") return OptionPassEnd::kVersionShown;
    if (!arguments.IsOption(k)) continue;

    const char letter = argument.size() > 1 ? UpperCase(argument[1]) : '\0';
    switch (letter) {
      case 'H':
      case '?':
        console.Write(kUsageText);
        return OptionPassEnd::kUsageShown;
      case 'C':
        // The flags add up while the extension is replaced: "/A /C" sets both modes and leaves the
        // chained extension.
        object.layout.chain_mode = true;
        object.object_extension = kChainedExtension;
        break;
      case 'A':
        object.layout.autoload_mode = true;
        object.object_extension = kAutoloadExtension;
        break;
      default: {
        const std::string mode = ModeMeant(argument);
        RaiseUserError("Invalid option in command line.",
                       "invalid option '" + argument + "' (argument " + std::to_string(k) + "); " +
                           (mode.empty() ? "the options are /A, /C, /H and /?"
                                         : "did you mean '" + mode + "'?"));
      }
    }
    // Only a layout option gets this far, the other cases having returned or raised.
    if (arguments.count() == 1) {
      console.Write("Must specify filename(s) with options.\r\n");
      return OptionPassEnd::kOptionWithoutName;
    }
  }
  return OptionPassEnd::kContinue;
}

}  // namespace syllabra
