#ifndef COMPILE_TESTS_SUPPORT_SHELL_H_
#define COMPILE_TESTS_SUPPORT_SHELL_H_

#include <filesystem>
#include <string>

namespace syllabra {

// What `command`, run by the POSIX shell in `directory`, writes to
// standard output and error together; `status` gets its exit status, -1
// when it did not exit (124 when it was killed for taking five minutes).
std::string Shell(const std::filesystem::path& directory, const std::string& command, int& status);

// A new folder of the system's temporary folder, removed with all it
// holds when it goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace syllabra

#endif  // COMPILE_TESTS_SUPPORT_SHELL_H_
