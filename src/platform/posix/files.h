#ifndef COMPILE_PLATFORM_POSIX_FILES_H_
#define COMPILE_PLATFORM_POSIX_FILES_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace syllabra::posix {

// The file system: sources read, and folders opened for the replacement
// policy to write in.
class PosixFiles : public Files {
 public:
  const PathSyntax& path_syntax() const override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override;
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override;
};

}  // namespace syllabra::posix

#endif  // COMPILE_PLATFORM_POSIX_FILES_H_
