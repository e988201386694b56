#ifndef COMPILE_PLATFORM_KEYBOARD_LINE_H_
#define COMPILE_PLATFORM_KEYBOARD_LINE_H_

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace syllabra {

// Where the bytes typed at the keyboard come from.
class KeyboardBytes {
 public:
  virtual ~KeyboardBytes() = default;
  // Reads up to `buffer.size()` bytes; returns how many, 0 at the end of
  // input. Raises the error of a failure to read.
  virtual std::size_t ReadSome(std::span<char> buffer) = 0;
};

// Cuts keyboard bytes into answers: an answer ends at LF, a CR right before
// the LF is dropped, and the end of input ends the answer (an empty one when
// nothing was typed).
class KeyboardLineReader {
 public:
  explicit KeyboardLineReader(KeyboardBytes& source) : source_(source) {}

  // The next answer, whole. Raises error 14 when it holds more than
  // `longest` characters, which no text of the run could then hold; no more
  // than that is read, so an endless line takes bounded memory.
  std::string ReadLine(std::size_t longest);

 private:
  // The next byte, or -1 at the end of input.
  int NextByte();

  KeyboardBytes& source_;
  std::array<char, 512> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_KEYBOARD_LINE_H_
