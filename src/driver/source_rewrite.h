#ifndef COMPILE_DRIVER_SOURCE_REWRITE_H_
#define COMPILE_DRIVER_SOURCE_REWRITE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace syllabra {

// All that `file` holds from where it stands. Raises the error of a failure.
std::string ReadWhole(InputFile& file);

// Puts `replacement` in place of the source `name`, which held `original`
// when it was read as the file `identity`, through the replacement policy.
// A file that changed since (another save of an editor, perhaps) is not
// written over: that is error 75. Raises the errors of the policy.
void RewriteSource(Files& files, const std::string& name,
                   const std::optional<FileIdentity>& identity, std::string_view original,
                   std::string_view replacement);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_SOURCE_REWRITE_H_
