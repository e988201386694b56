#ifndef COMPILE_PLATFORM_POSIX_NAME_LOOKUP_H_
#define COMPILE_PLATFORM_POSIX_NAME_LOOKUP_H_

#include <string>
#include <vector>

#include "platform/name_lookup.h"

namespace syllabra::posix {

// Names looked up as the files resolve them: a part of the path that does
// not exist as spelled stands for the first entry, in byte order, that
// differs from it only in case.
class PosixNameLookup final : public NameLookup {
 public:
  std::vector<Match> Matches(const std::string& name) override;
};

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_NAME_LOOKUP_H_
