#ifndef COMPILE_PLATFORM_FILES_H_
#define COMPILE_PLATFORM_FILES_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace syllabra {

// A file open for reading. Destroying it closes it quietly.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // Reads up to `buffer.size()` bytes at the current position; returns how
  // many were read, 0 at the end of the file. Raises the error of a failure.
  virtual std::size_t Read(std::span<char> buffer) = 0;

  // Closes the file. Raises the error of a failure.
  virtual void Close() = 0;

  // The name the file was opened under, as the file system spells it after
  // case matching; empty when the host keeps no name of its own.
  virtual std::string name() const { return {}; }
};

// The new content of a file, which takes the file's place only on Commit.
// Destroying it uncommitted discards the new content and leaves whatever
// stood under the name before untouched.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Appends `bytes`; returns how many were stored, fewer when the disk is
  // full. Raises the error of a failure.
  virtual std::size_t Write(std::string_view bytes) = 0;

  // Closes the new content, makes sure it is on disk and puts it in place of
  // the file of that name, all at once. Raises the error of a failure, and
  // then the old file is untouched.
  virtual void Commit() = 0;
};

// Files by name. Names are resolved as the system's own file system does:
// a part of a path that does not exist as spelled stands for an existing
// entry that differs from it only in the case of the letters a to z.
class Files {
 public:
  virtual ~Files() = default;

  // Opens an existing file for reading only. Raises the error of a failure
  // (a directory of that name gives access denied).
  virtual std::unique_ptr<InputFile> OpenForReading(const std::string& name) = 0;

  // Starts the new content of the file `name`, replacing a file of that name
  // on Commit. An existing file stays the same file where the host can tell
  // one file from another (its links, owner and kind: a device is written,
  // never replaced); a symbolic link, dangling or not, is followed. Raises
  // the error of a failure: a missing directory, a directory of that name
  // or an existing file that may not be written.
  virtual std::unique_ptr<OutputFile> CreateReplacement(const std::string& name) = 0;

  // Whether the two names stand for the same existing file, however spelled.
  // A name of no existing file is another file. Raises the error when the
  // identity of either cannot be settled (the file or a directory on its
  // path cannot be looked at).
  virtual bool SameFile(const std::string& first, const std::string& second) = 0;

  // The name of the existing file or directory that `name` finally stands
  // for, symbolic links followed, spelled as the file system holds it;
  // nothing when none exists. Raises the error when that cannot be told.
  virtual std::optional<std::string> ExistingFileName(const std::string& name) = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_FILES_H_
