#include "platform/command_line_tail.h"

namespace syllabra {

std::wstring_view TailAfterProgramName(std::wstring_view command_line) {
  bool quoted = false;
  std::size_t end = 0;
  for (; end < command_line.size(); ++end) {
    const wchar_t c = command_line[end];
    if (c == L'"') {
      quoted = !quoted;
    } else if (!quoted && (c == L' ' || c == L'\t')) {
      break;
    }
  }
  return command_line.substr(end);
}

}  // namespace syllabra
