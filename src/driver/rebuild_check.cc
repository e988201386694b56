#include "driver/rebuild_check.h"

#include <string>

#include "driver/memory_run.h"
#include "errors/error_numbers.h"

namespace syllabra {

RebuildResult RebuildFromListing(const RebuildCommand& command, std::string_view listing,
                                 std::string_view object) {
  // Beside the listed file, as the command is to be run, with the listing
  // saved there under the source's name: a listed file named like a source
  // is never written over.
  // Measured whole: where it does not run out of the store, the run is the
  // synthesizer's store's own.
  const MemoryRun run =
      RunInMemory(command.Arguments(), command.source, listing, {command.listed}, kMeasuringStore);
  const int status = run.status;
  RebuildResult result;
  result.out_of_store = WouldRunOutOfStore(run);
  if (!result.out_of_store && status == 0 && run.object && *run.object == object) {
    result.same_bytes = true;
    return result;
  }
  if (result.out_of_store) {
    result.failure = "the listing does not fit in the text store: compiling it ends with error " +
                     std::to_string(kOutOfTextStore);
  } else if (status == 0) {
    result.failure = "compiling the listing gives other bytes than the file holds";
  } else {
    result.failure = "compiling the listing fails: " + run.failure.value_or("");
  }
  return result;
}

}  // namespace syllabra
