#ifndef COMPILE_SOURCE_SOURCE_LINE_READER_H_
#define COMPILE_SOURCE_SOURCE_LINE_READER_H_

#include <array>
#include <cstddef>
#include <string>

#include "platform/files.h"

namespace syllabra {

// How a source line ended.
enum class LineEnd {
  kCrLf,
  kCr,
  kLf,
  kCtrlZ,      // a Ctrl-Z, which also ends the file
  kEndOfFile,  // the last bytes of the file, with no line end after them
};

// The bytes of a line end, as they stood in the file (a Ctrl-Z is not part
// of what the file holds for the source).
std::string_view LineEndBytes(LineEnd end);

// Told when a line grows beyond the bytes that a read may keep of it.
class LineOverflow {
 public:
  virtual ~LineOverflow() = default;
  // The line is longer than the `kept` bytes that the read may keep of
  // it. Raising ends the read there; otherwise the read keeps as many bytes
  // of the line as this returns (at least `kept`) and passes over the rest.
  virtual std::size_t Overflowed(std::size_t kept) = 0;
};

// Cuts a source file into lines. A line ends at CR LF, at a CR alone or at
// an LF alone, and no byte is ever skipped; a Ctrl-Z ends the file wherever
// it stands. Reads the file in large blocks.
class SourceLineReader {
 public:
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): buffer_, see there
  explicit SourceLineReader(InputFile& file) : file_(file) {}

  // Whether the file holds no further line: its end, or a Ctrl-Z, is next.
  bool AtEnd();

  // Reads the next line into `line` (without its line end) and tells how it
  // ended. Raises error 14 as soon as the line grows beyond `max_length`,
  // without reading the rest of it.
  LineEnd ReadLine(std::string& line, std::size_t max_length);

  // Reads the next line as ReadLine does, telling `overflow` as soon as it
  // grows beyond `keep` bytes.
  LineEnd ReadLine(std::string& line, std::size_t keep, LineOverflow& overflow);

 private:
  LineEnd Read(std::string& line, std::size_t limit, LineOverflow& overflow);

  // The next byte without taking it, or -1 at the end of the file.
  int Peek();

  InputFile& file_;
  // Not cleared first: only the bytes a read has put there are looked at,
  // and a short source touches one page of it, not sixteen.
  std::array<char, 1 << 16> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool stopped_ = false;  // a Ctrl-Z was met
};

}  // namespace syllabra

#endif  // COMPILE_SOURCE_SOURCE_LINE_READER_H_
