#ifndef COMPILE_PLATFORM_POSIX_FILES_H_
#define COMPILE_PLATFORM_POSIX_FILES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"

namespace syllabra::posix {

// The file system: files read, and object files that take an old one's
// place whole or not at all.
class PosixFiles : public Files {
 public:
  PosixFiles();

  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;

  // An existing file keeps what makes it that file: a device, FIFO or
  // socket is written as it stands, and a regular file is replaced by
  // rename only where the new file can be all the old one was (its only
  // link, with its owner and group, in a directory that takes a new
  // file); otherwise it is overwritten in place.
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) override;

  bool SameFile(const std::string& first, const std::string& second) override;

  std::optional<std::string> ExistingFileName(const std::string& name) override;

 private:
  // LookAt for a name as the user gave it.
  static bool LookAtName(const std::string& name, struct stat& info);

  static std::unique_ptr<OutputFile> OpenInPlace(const std::string& target, int access,
                                                 bool regular);

  // A new file to take the place of `target`, with `mode`. For an existing
  // file (`old` set) gives null where the new file could not be all the old
  // one was, so that it is overwritten in place instead.
  static std::unique_ptr<OutputFile> NewFileFor(const std::string& target, mode_t mode,
                                                const struct stat* old);

  const mode_t new_file_mode_;
};

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_FILES_H_
