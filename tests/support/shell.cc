#include "support/shell.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace syllabra {

std::string Shell(const std::filesystem::path& directory, const std::string& command, int& status) {
  // Bounded: a command still going after five minutes is killed with its
  // process group, so that nothing can hold the pipe read here for ever.
  ::setenv("COMPILE_TEST_COMMAND", command.c_str(), 1);
  const std::string line = "cd '" + directory.string() +
                           "' && exec timeout -k 5 300 sh -c \"$COMPILE_TEST_COMMAND\" 2>&1";
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return std::string("popen: ") + std::strerror(errno);
  }
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int wait_status = ::pclose(pipe);
  status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "compile-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace syllabra
