#ifndef COMPILE_REPLACE_FILE_STEPS_H_
#define COMPILE_REPLACE_FILE_STEPS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "errors/error_numbers.h"
#include "platform/files.h"

namespace syllabra {

// The steps that every write of the replacement policy is made of, the
// journal's among them.

// Raises error `number` for writing `path`, with `reason` as the account
// of it.
[[noreturn]] void RefuseWrite(const std::string& path, std::string reason,
                              int number = kAccessDenied);

// Raises error 61 for writing `path`.
[[noreturn]] void RaiseDiskFull(const std::string& path);

// Up to `size` bytes from the start of `file`: fewer where it shrank
// meanwhile.
std::string ReadWhole(WritableFile& file, std::uint64_t size);

// All that the open file `file` holds. Raises the error of a failure.
std::string ReadContent(WritableFile& file);

// Writes all of `bytes` to the start of `file`, whose name is `path`.
// Raises error 61 when the disk is full, and the errors of the host.
void WriteWhole(WritableFile& file, std::string_view bytes, const std::string& path);

// Gives the complete, closed new file `file` the name `name` in `folder`
// if no entry has it; false if one has. Where the file system can neither
// rename without replacing nor link (fusefat), the name is claimed first
// by an empty new file, which `file` is then renamed over: a kill between
// the two leaves the empty claim, which the next run replaces. Where even
// that rename is refused, the claim is left open in `claimed` for the
// caller to write, if it gives one; otherwise, and on any failure, the
// claim goes and error 75 is raised. `path` is the name, for reports.
bool NameNewFile(Folder& folder, WritableFile& file, std::string_view name, const std::string& path,
                 std::unique_ptr<WritableFile>* claimed = nullptr);

}  // namespace syllabra

#endif  // COMPILE_REPLACE_FILE_STEPS_H_
