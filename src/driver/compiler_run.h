#ifndef COMPILE_DRIVER_COMPILER_RUN_H_
#define COMPILE_DRIVER_COMPILER_RUN_H_

#include <optional>
#include <string>

#include "base/text_store.h"
#include "platform/platform.h"

namespace syllabra {

// Runs the mode of the program's own that the run's arguments choose, if
// they choose one: gives its exit status, or nothing for a run of the file
// or immediate mode.
using OwnModeRunner = std::optional<int> (*)(Platform& platform);

// One whole run of the compiler on `platform`, its texts charged to
// `store`, which must be new (a store larger than the synthesizer's
// measures what the run needs): a mode of its own where `own_modes` runs
// one, else the banner, then immediate mode when the command tail holds a
// "(", else file mode. Every error of the run ends here with its report;
// where `failure` is given, it gets the report's own sentence ("Fatal error
// 75: Could not ..."), taken from the error itself, for a run made inside
// the program that tells of it in its own words. Returns the exit status.
int RunCompiler(Platform& platform, TextStore& store, OwnModeRunner own_modes = nullptr,
                std::optional<std::string>* failure = nullptr);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_COMPILER_RUN_H_
