#include "platform/posix/name_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "errors/fatal_error.h"
#include "platform/path_syntax.h"
#include "platform/posix/calls.h"
#include "platform/posix/names.h"
#include "text/upper_case.h"

namespace syllabra::posix {
namespace {

NameLookup::Kind KindOf(const struct stat& info) {
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return NameLookup::Kind::kStream;
  if (S_ISDIR(info.st_mode)) return NameLookup::Kind::kDirectory;
  return NameLookup::Kind::kFile;
}

// The entries of `folder` whose names differ from `part` only in case, with
// what each finally stands for, in byte order; an entry that vanishes or
// cannot be looked at meanwhile is left out.
std::vector<NameLookup::Match> CaseMatches(const std::string& folder, std::string_view part) {
  std::vector<NameLookup::Match> matches;
  DIR* listing = nullptr;
  do {
    listing = ::opendir(folder.empty() ? "." : folder.c_str());
  } while (listing == nullptr && errno == EINTR);
  if (listing == nullptr) return matches;
  const std::string prefix = folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = ::readdir(listing)) {
    if (!SameButForCase(entry->d_name, part)) continue;
    const std::string path = prefix + entry->d_name;
    struct stat info {};
    if (RetryOnInterrupt([&] { return ::stat(path.c_str(), &info); }) == 0) {
      matches.push_back({path, KindOf(info)});
    }
  }
  ::closedir(listing);
  std::sort(matches.begin(), matches.end(),
            [](const NameLookup::Match& a, const NameLookup::Match& b) { return a.name < b.name; });
  return matches;
}

}  // namespace

std::vector<NameLookup::Match> PosixNameLookup::Matches(const std::string& name) {
  if (name.empty()) return {};
  // A name whose spelling cannot be settled is reported by what opens it.
  try {
    const ResolvedName resolved = ResolveNameKnown(name);
    const std::string_view part =
        std::string_view(name).substr(LastComponentStart(kPosixPathSyntax, name));
    const std::string_view resolved_part =
        std::string_view(resolved.path).substr(LastComponentStart(kPosixPathSyntax, resolved.path));
    if (part.empty()) return {};
    if (resolved_part != part) {
      return CaseMatches(std::string(ParentOf(resolved.path)), part);
    }
    if (resolved.known) return {{resolved.path, KindOf(resolved.info)}};
    struct stat info {};
    if (RetryOnInterrupt([&] { return ::stat(resolved.path.c_str(), &info); }) != 0) return {};
    return {{resolved.path, KindOf(info)}};
  } catch (const FatalError&) {
    return {};
  }
}

}  // namespace syllabra::posix
