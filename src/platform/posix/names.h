#ifndef COMPILE_PLATFORM_POSIX_NAMES_H_
#define COMPILE_PLATFORM_POSIX_NAMES_H_

#include <sys/stat.h>

#include <string>

namespace syllabra::posix {

// File names, matched to the file system's spelling but for the case of a
// to z.

// A name as the file system spells it, and what stands under it when the
// last look on the way was at that very path and found something other
// than a symbolic link: then no second look at it is needed.
struct ResolvedName {
  std::string path;
  bool known = false;
  struct stat info {};
};

// Spells `name` as the file system holds it, one part of the path at a time.
ResolvedName ResolveNameKnown(const std::string& name);

std::string ResolveName(const std::string& name);

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_NAMES_H_
