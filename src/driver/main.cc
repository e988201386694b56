#include <memory>
#include <new>

#include "driver/exit_status.h"
#include "driver/run_program.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  std::unique_ptr<syllabra::Platform> platform;
  try {
    platform = syllabra::MakeHostPlatform(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the console stood: the report is kept ready.
    syllabra::WriteStartFailure(syllabra::OutOfMemoryReport(), syllabra::OutOfMemoryDiagnostic());
    return syllabra::kExitFatalError;
  }
  return syllabra::RunProgram(*platform);
}
