#include "platform/keyboard_line.h"

namespace syllabra {

int KeyboardLineReader::NextByte() {
  if (position_ == filled_) {
    filled_ = source_.ReadSome(buffer_);
    position_ = 0;
    if (filled_ == 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[position_++]);
}

std::string KeyboardLineReader::ReadLine() {
  std::string answer;
  bool overlong = false;  // bytes past the 127th are read and dropped
  for (int byte = NextByte(); byte != -1 && byte != '\n'; byte = NextByte()) {
    if (answer.size() < kMaxAnswerLength) {
      answer += static_cast<char>(byte);
    } else {
      overlong = true;
    }
  }
  // The CR of a CR LF line end is no part of the answer, unless it was cut
  // off with the rest of a long line.
  if (!overlong && !answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer;
}

}  // namespace syllabra
