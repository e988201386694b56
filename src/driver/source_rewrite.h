#ifndef COMPILE_DRIVER_SOURCE_REWRITE_H_
#define COMPILE_DRIVER_SOURCE_REWRITE_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"

namespace syllabra {

// All that `file` holds from where it stands. Raises the error of a failure.
std::string ReadWhole(InputFile& file);

// A source read to be written again in a new form (formatted, or fixed),
// held open and locked from the read to the replacement: the program's own
// runs on one source follow one another, each reading what the one before
// it wrote. Where the host can, other writers are kept out from the read
// until the replacement begins.
class SourceRewrite {
 public:
  // Opens, locks and reads the source `name`. Only a regular file that
  // still has a name is read: a FIFO, a device or a folder is refused
  // before any byte is read, and so is a file that was deleted (one behind
  // /proc/self/fd), with error 75. Raises the errors of the host.
  SourceRewrite(Files& files, std::string name);

  const std::string& original() const { return original_; }
  // The name as the host spells it after case matching; empty when it
  // keeps no name of its own.
  std::string spelled_name() const { return file_->name(); }

  // Puts `replacement` in the source's place through the replacement
  // policy, unless the source changed since it was read (an editor saved
  // it meanwhile): that is checked at the replacement itself, and refused
  // with error 75, as is a source deleted or renamed meanwhile, which is
  // never created again. Raises the errors of the policy.
  void Replace(std::string_view replacement);

 private:
  Files& files_;
  std::string name_;
  std::unique_ptr<InputFile> file_;  // open, and holding its lock
  FileState read_;                   // the file as it was read
  std::string original_;
};

}  // namespace syllabra

#endif  // COMPILE_DRIVER_SOURCE_REWRITE_H_
