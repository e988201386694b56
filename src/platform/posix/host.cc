#include "platform/host.h"

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <memory>
#include <string>
#include <vector>

#include "platform/console_core.h"
#include "platform/path_syntax.h"
#include "platform/posix/calls.h"
#include "platform/posix/console.h"
#include "platform/posix/files.h"
#include "platform/posix/name_lookup.h"
#include "platform/posix/signals.h"

namespace syllabra {
namespace {

// The modes that take many files make the same few large buffers for each
// file (the table's slots, the held text). glibc gives a large block back
// to the kernel when it is freed, and the next file faults it in again;
// kept, it is reused. A run holds a few MiB at the most.
void KeepMemoryBetweenFiles() {
#ifdef __GLIBC__
  constexpr int kKept = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kKept);
  mallopt(M_TRIM_THRESHOLD, kKept);
#endif
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv)
      : standard_input_([this] { console_.ShowPromptAgain(); }),
        console_(console_device_, standard_input_, HoldingFor(console_device_)) {
    // The system hands over one tail; the arguments are joined back into one.
    for (int i = 1; i < argc; ++i) {
      if (i > 1) tail_ += ' ';
      tail_ += argv[i];
      arguments_.emplace_back(argv[i]);
    }
    posix::InstallSignalHandlers();
    KeepMemoryBetweenFiles();
  }

  std::string CommandTail() override { return tail_; }
  std::vector<std::string> Arguments() override { return arguments_; }

  const PathSyntax& path_syntax() const override { return kPosixPathSyntax; }

  Console& console() override { return console_; }
  Files& files() override { return files_; }
  NameLookup& name_lookup() override { return name_lookup_; }

 private:
  std::string tail_;
  std::vector<std::string> arguments_;
  posix::PosixConsoleDevice console_device_;
  posix::StandardInput standard_input_;
  ConsoleCore console_;
  posix::PosixFiles files_;
  posix::PosixNameLookup name_lookup_;
};

}  // namespace

std::unique_ptr<Platform> MakeHostPlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

void WriteStartFailure(std::string_view report, std::string_view diagnostic) {
  const bool shown = posix::WriteAll(STDOUT_FILENO, report) == 0;
  // The diagnostic begins a line, as the console's own do.
  if (shown && !report.ends_with('\n') && posix::StandardErrorJoinsOutput()) {
    posix::WriteAll(STDERR_FILENO, "\n");
  }
  posix::WriteAll(STDERR_FILENO, diagnostic);
}

}  // namespace syllabra
