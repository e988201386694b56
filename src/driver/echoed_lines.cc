/*
 * Escapes text for the console one line at a time, so that line ends bypass the escaping.
 */
#include "driver/echoed_lines.h"

#include <cstddef>

namespace syllabra {

std::string EchoedLines(const Console& console, std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      shown += console.Echoed(text);
      break;
    }
    // With "ab\r\n" `end` is 3 and `length` 2: "ab" is escaped, "\r\n" copied.
    const std::size_t length = end > 0 && text[end - 1] == '\r' ? end - 1 : end;
    shown += console.Echoed(text.substr(0, length));
    shown += text.substr(length, end + 1 - length);
    text.remove_prefix(end + 1);
  }
  return shown;
}

}  // namespace syllabra
