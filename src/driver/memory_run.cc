/*
 * Runs the compiler on a platform held in memory and collects what the run left there.
 */
#include "driver/memory_run.h"

#include <utility>
#include <vector>

#include "driver/compiler_run.h"
#include "platform/memory/platform.h"

namespace syllabra {

MemoryRun RunInMemory(std::vector<std::string> arguments, std::string source_name,
                      std::string_view source, std::vector<std::string> other_names,
                      std::size_t store_capacity) {
  MemoryPlatform platform(std::move(arguments), std::move(source_name), source,
                          std::move(other_names));
  MemoryRun run;
  TextStore store(store_capacity);
  run.status = RunCompiler(platform, store, nullptr, &run.failure);
  run.store_high_water = store.high_water();
  run.report = platform.console_bytes();
  // The platform is local and ends with this call, so its object can be given up to the result.
  run.object = std::move(platform.object());
  return run;
}

}  // namespace syllabra
