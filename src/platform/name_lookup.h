#ifndef COMPILE_PLATFORM_NAME_LOOKUP_H_
#define COMPILE_PLATFORM_NAME_LOOKUP_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace syllabra {

// What stands under a file name, for the choices the driver makes by it
// before any file is opened: whether a name is a device, and which
// spellings a name found regardless of case could stand for.
class NameLookup {
 public:
  enum class Kind {
    kFile,       // a regular file, or anything not listed below
    kDirectory,  // a directory
    kStream,     // a character device or a FIFO, which is written as it stands
  };

  struct Match {
    std::string name;  // spelled as the file system holds it
    Kind kind;
  };

  virtual ~NameLookup() = default;

  // The existing entries that `name` stands for, symbolic links followed:
  // the one spelled exactly so, alone, when there is one; else every entry
  // of its folder whose name differs from the last part of `name` only in
  // the case of a to z, in byte order, the first being the one the files
  // take. Empty when there is none, or when that cannot be told: what is
  // done with the name next reports the failure. Never raises.
  virtual std::vector<Match> Matches(const std::string& name) = 0;
};

// A host with no devices and one spelling for each name, as far as the
// driver's choices go: every name is looked up as it is.
class NoNameLookup final : public NameLookup {
 public:
  std::vector<Match> Matches(const std::string& /*name*/) override { return {}; }
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_NAME_LOOKUP_H_
