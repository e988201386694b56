#ifndef COMPILE_PLATFORM_WINDOWS_FILES_H_
#define COMPILE_PLATFORM_WINDOWS_FILES_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/windows_calls.h"

namespace syllabra::windows_host {

// Files. Windows itself finds names regardless of the case of their letters.
class WindowsFiles : public Files {
 public:
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;

  // An existing file keeps what makes it that file: a device is written as
  // it stands and a file with a second link is overwritten in place; any
  // other is replaced by a new file moved over it.
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) override;

  bool SameFile(const std::string& first, const std::string& second) override;

  std::optional<std::string> ExistingFileName(const std::string& name) override;

 private:
  static constexpr unsigned kMostAttempts = 100;

  // Whether `name` stands for a file; its information in `info`. Raises when
  // that cannot be told.
  static bool Identify(const std::string& name, BY_HANDLE_FILE_INFORMATION& info);

  // A device, or a disk file with more than one link, opened to be written
  // as it stands; null for anything else.
  static std::unique_ptr<OutputFile> OpenInPlace(const std::string& name);
};

}  // namespace syllabra::windows_host

#endif  // COMPILE_PLATFORM_WINDOWS_FILES_H_
