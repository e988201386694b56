#ifndef COMPILE_PLATFORM_WINDOWS_FILES_H_
#define COMPILE_PLATFORM_WINDOWS_FILES_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace syllabra::windows_host {

// Files. Windows itself finds names regardless of the case of their
// letters, and follows a symbolic link only to a file that exists.
class WindowsFiles : public Files {
 public:
  const PathSyntax& path_syntax() const override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override;
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override;
};

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_FILES_H_
