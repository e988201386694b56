#ifndef COMPILE_DRIVER_REBUILD_CHECK_H_
#define COMPILE_DRIVER_REBUILD_CHECK_H_

#include <string>
#include <string_view>

#include "object/object_listing.h"

namespace syllabra {

// What compiling a listing gave.
struct RebuildResult {
  bool same_bytes = false;    // the object file written is the one listed
  bool out_of_store = false;  // the run ended with error 14
  std::string failure;        // otherwise what went wrong, in a few words
};

// Runs the whole program in memory, as `command` would run it with
// `listing` saved under the command's source name, and compares the object
// file it writes with `object`. Touches no file and prints nothing.
RebuildResult RebuildFromListing(const RebuildCommand& command, std::string_view listing,
                                 std::string_view object);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_REBUILD_CHECK_H_
