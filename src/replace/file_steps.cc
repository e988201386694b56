/*
 * Moves whole contents between memory and open files and gives finished new files their names. A
 * short read is continued until the file ends, while a short write counts as a full disk. Failures
 * go out as host failures carrying the path the caller reports.
 */
#include "replace/file_steps.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "errors/fatal_error.h"

namespace syllabra {

void RefuseWrite(const std::string& path, std::string reason, int number) {
  RaiseHostFailure(number, HostFailure::Refusal(HostOperation::kCreate, path, std::move(reason)));
}

void RaiseDiskFull(const std::string& path) {
  RaiseHostFailure(kDiskFull,
                   HostFailure::Refusal(HostOperation::kWrite, path, "the disk is full"));
}

std::string ReadWhole(WritableFile& file, std::uint64_t size) {
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    // A read may give less than asked, so each one starts where the last ended: for 10 bytes, a
    // first read of 6 is followed by one of the remaining 4 at offset 6.
    const std::size_t n = file.ReadAt(std::span(bytes).subspan(got), got);
    if (n == 0) break;  // the file shrank meanwhile, under no lock of ours
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

void WriteWhole(WritableFile& file, std::string_view bytes, const std::string& path) {
  if (file.WriteAt(bytes, 0) != bytes.size()) RaiseDiskFull(path);
}

bool NameNewFile(Folder& folder, WritableFile& file, std::string_view name, const std::string& path,
                 std::unique_ptr<WritableFile>* claimed) {
  switch (folder.LinkNew(file, name)) {
    case Naming::kNamed:
      return true;
    case Naming::kTaken:
      return false;
    case Naming::kNotSupported:
      break;
  }
  // No claim means that another entry holds the name, the same answer as kTaken above.
  std::unique_ptr<WritableFile> claim = folder.Claim(name);
  if (!claim) return false;
  try {
    if (folder.RenameOver(file, name)) return true;
  } catch (const FatalError&) {
    claim.reset();
    folder.Remove(name);
    throw;
  }
  if (claimed != nullptr) {
    *claimed = std::move(claim);
    return true;
  }
  // The claim is empty, so its name must not outlive the failure.
  claim.reset();
  folder.Remove(name);
  RefuseWrite(path, "the file system names no new file without replacing another");
}

}  // namespace syllabra
