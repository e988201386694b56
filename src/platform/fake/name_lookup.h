#ifndef COMPILE_PLATFORM_FAKE_NAME_LOOKUP_H_
#define COMPILE_PLATFORM_FAKE_NAME_LOOKUP_H_

#include <map>
#include <string>
#include <vector>

#include "platform/name_lookup.h"

namespace syllabra {

// Names as data, for tests: each entry added with its kind, looked up as
// the POSIX host does, by the exact spelling first and else regardless of
// the case of the last part.
class FakeNameLookup final : public NameLookup {
 public:
  void Add(const std::string& name, Kind kind = Kind::kFile) { entries_[name] = kind; }

  std::vector<Match> Matches(const std::string& name) override;

 private:
  std::map<std::string, Kind> entries_;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_FAKE_NAME_LOOKUP_H_
