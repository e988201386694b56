/*
 * Hands a whole run to RunCompiler, with RunOwnMode as the function that handles a mode chosen by
 * the first argument. RunOwnMode finds the mode's row, reads its flags and goes by its id to the
 * function that runs it; an empty result means that no such mode was chosen.
 */
#include "driver/run_program.h"

#include <optional>

#include "driver/check_mode.h"
#include "driver/compiler_run.h"
#include "driver/diff_mode.h"
#include "driver/exit_status.h"
#include "driver/format_mode.h"
#include "driver/list_mode.h"
#include "driver/mode_table.h"
#include "driver/server_mode.h"
#include "driver/test_mode.h"

namespace syllabra {
namespace {

int RunModeOf(ModeId id, Platform& platform, const ModeFlags& flags) {
  // No default: a mode of the table that nothing runs does not compile.
  switch (id) {
    case ModeId::kList:
      return RunListMode(platform, flags);
    case ModeId::kCheck:
      return RunCheckMode(platform, flags);
    case ModeId::kFormat:
      return RunFormatMode(platform, flags);
    case ModeId::kDiff:
      return RunDiffMode(platform, flags);
    case ModeId::kTest:
      return RunTestMode(platform, flags);
    case ModeId::kServer:
      return RunServerMode(platform, flags);
  }
  return kExitFatalError;  // not reached: every id is a case above
}

std::optional<int> RunOwnMode(Platform& platform) {
  const ModeRow* mode = ModeOf(platform);
  if (mode == nullptr) return std::nullopt;
  int status = 0;
  const std::optional<ModeFlags> flags = ReadModeFlagsOf(*mode, platform, status);
  // The mode was chosen but does not run, because its help was shown or its arguments were
  // refused. An empty result here would wrongly say that no mode was chosen.
  if (!flags) return status;
  return RunModeOf(mode->id, platform, *flags);
}

}  // namespace

int RunProgram(Platform& platform) {
  TextStore store;
  return RunProgram(platform, store);
}

int RunProgram(Platform& platform, TextStore& store) {
  return RunCompiler(platform, store, RunOwnMode);
}

}  // namespace syllabra
