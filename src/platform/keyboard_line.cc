#include "platform/keyboard_line.h"

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {

int KeyboardLineReader::NextByte() {
  if (position_ == filled_) {
    filled_ = source_.ReadSome(buffer_);
    position_ = 0;
    if (filled_ == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

std::string KeyboardLineReader::ReadLine(std::size_t longest) {
  std::string answer;
  for (int byte = NextByte(); byte != -1 && byte != '\n'; byte = NextByte()) {
    // One character more than fits may be the CR of a CR LF line end.
    if (answer.size() > longest) RaiseError(kOutOfTextStore);
    answer += static_cast<char>(byte);
  }
  // The CR of a CR LF line end is no part of the answer.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (answer.size() > longest) RaiseError(kOutOfTextStore);
  return answer;
}

}  // namespace syllabra
