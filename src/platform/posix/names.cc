#include "platform/posix/names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/calls.h"
#include "text/upper_case.h"

namespace syllabra::posix {

namespace {

// Whether an entry of exactly this spelling exists. One that cannot be
// looked at for want of rights, or with a file for a directory on its path,
// is taken as spelled: what is done with it next reports that. Raises for
// any other failure, which leaves the spelling unsettled.
// `seen` is set when the entry itself could be looked at, and `info` then
// tells what it is.
bool ExistsAsSpelled(const std::string& path, struct stat& info, bool& seen) {
  seen = false;
  if (RetryOnInterrupt([&] { return ::lstat(path.c_str(), &info); }) == 0) {
    seen = true;
    return true;
  }
  if (errno == ENOENT) return false;
  if (errno == EACCES || errno == ENOTDIR) return true;
  RaiseErrno(errno, HostOperation::kLookAt, path);
}

// A directory that cannot be listed because it is missing or closed to the
// user holds no other spelling; any other failure leaves the name unsettled.
bool ListingMayBeSkipped(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM;
}

// The entry of `directory` that matches `name` but for the case of a to z;
// the first in byte order when several do, `name` itself when none does.
// Raises when the directory cannot be read through.
std::string MatchInDirectory(const std::string& directory, const std::string& name) {
  const std::string where = directory.empty() ? "." : directory;
  DIR* listing = nullptr;
  do {
    listing = ::opendir(where.c_str());
  } while (listing == nullptr && errno == EINTR);
  if (listing == nullptr) {
    if (ListingMayBeSkipped(errno)) return name;
    RaiseErrno(errno, HostOperation::kReadDirectory, where);
  }
  std::string best;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    // An interrupted read of the directory (a FUSE file system can give
    // one) leaves the stream where it was: read on from there.
    if (entry == nullptr && errno == EINTR) continue;
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view candidate = entry->d_name;
    if (SameButForCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  ::closedir(listing);
  if (error != 0) RaiseErrno(error, HostOperation::kReadDirectory, where);
  return best.empty() ? name : best;
}

}  // namespace

ResolvedName ResolveNameKnown(const std::string& name) {
  ResolvedName resolved;
  std::string& path = resolved.path;
  std::size_t position = 0;
  while (position < name.size()) {
    resolved.known = false;
    if (name[position] == '/') {
      path += '/';
      ++position;
      continue;
    }
    const std::size_t end = std::min(name.find('/', position), name.size());
    const std::string part = name.substr(position, end - position);
    bool seen = false;
    if (part == "." || part == ".." || ExistsAsSpelled(path + part, resolved.info, seen)) {
      path += part;
      resolved.known = seen && !S_ISLNK(resolved.info.st_mode);
    } else {
      path += MatchInDirectory(path, part);
    }
    position = end;
  }
  return resolved;
}

std::string ResolveName(const std::string& name) { return ResolveNameKnown(name).path; }

}  // namespace syllabra::posix
