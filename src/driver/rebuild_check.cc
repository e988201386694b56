#include "driver/rebuild_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "driver/memory_run.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "platform/platform.h"
#include "text/line_end.h"

namespace syllabra {
namespace {

// The last report line of a run that failed: the fatal error or the rule
// with the syntax error, without the bell.
std::string LastReportLine(std::string_view console) {
  while (console.ends_with(kLineEnd)) console.remove_suffix(kLineEnd.size());
  const std::size_t line_start = console.rfind(kLineEnd);
  std::string line(
      console.substr(line_start == std::string_view::npos ? 0 : line_start + kLineEnd.size()));
  std::erase(line, '\a');
  const std::size_t text = line.find_first_not_of(" *");
  return text == std::string::npos ? line : line.substr(text);
}

}  // namespace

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
    result.failure = "the listing does not fit in the text store: compiling it ends with error 14";
  } else if (status == 0) {
    result.failure = "compiling the listing gives other bytes than the file holds";
  } else {
    result.failure = "compiling the listing fails: " + LastReportLine(run.report);
  }
  return result;
}

}  // namespace syllabra
