#ifndef COMPILE_PLATFORM_WINDOWS_NAME_LOOKUP_H_
#define COMPILE_PLATFORM_WINDOWS_NAME_LOOKUP_H_

#include <string>
#include <vector>

#include "platform/name_lookup.h"

namespace syllabra::windows_host {

// Names as Windows resolves them: regardless of case, so that a name has
// one spelling; a device such as NUL or a pipe is a stream.
class WindowsNameLookup final : public NameLookup {
 public:
  std::vector<Match> Matches(const std::string& name) override;
};

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_NAME_LOOKUP_H_
