#include "platform/fake/name_lookup.h"

#include <string>
#include <string_view>
#include <vector>

namespace syllabra {

std::vector<NameLookup::Match> FakeNameLookup::Matches(const std::string& name) {
  if (const auto exact = entries_.find(name); exact != entries_.end()) {
    return {{name, exact->second}};
  }
  // The folder as spelled, the last part regardless of case; the map keeps
  // byte order.
  const std::size_t part_start = name.find_last_of('/') + 1;
  const std::string_view folder = std::string_view(name).substr(0, part_start);
  std::vector<Match> matches;
  for (const auto& [entry, kind] : entries_) {
    if (entry.size() == name.size() && entry.starts_with(folder) &&
        SameButForCase(std::string_view(entry).substr(part_start),
                       std::string_view(name).substr(part_start))) {
      matches.push_back({entry, kind});
    }
  }
  return matches;
}

}  // namespace syllabra
