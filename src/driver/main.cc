#include "driver/run_program.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  const auto platform = syllabra::MakeHostPlatform(argc, argv);
  return syllabra::RunProgram(*platform);
}
