/*
 * Takes a raw Windows command line apart in two steps: one function returns a view of what follows
 * the program name, the other copies such a tail into separate arguments.
 */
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

std::vector<std::wstring> SplitWindowsArguments(std::wstring_view tail) {
  std::vector<std::wstring> arguments;
  std::size_t i = 0;
  for (;;) {
    while (i < tail.size() && (tail[i] == L' ' || tail[i] == L'\t')) ++i;
    if (i == tail.size()) return arguments;
    std::wstring argument;
    bool quoted = false;
    while (i < tail.size() && (quoted || (tail[i] != L' ' && tail[i] != L'\t'))) {
      std::size_t backslashes = 0;
      while (i < tail.size() && tail[i] == L'\\') {
        ++backslashes;
        ++i;
      }
      if (i < tail.size() && tail[i] == L'"') {
        // Three backslashes and a quote add one backslash here, and the odd one left makes the
        // quote literal.
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument += L'"';
        } else if (quoted && i + 1 < tail.size() && tail[i + 1] == L'"') {
          argument += L'"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, L'\\');
        // The backslashes may have run up to a blank or the end, so both are tested again.
        if (i < tail.size() && (quoted || (tail[i] != L' ' && tail[i] != L'\t'))) {
          argument += tail[i];
          ++i;
        }
      }
    }
    // A bare pair of quotes arrives here as an empty argument and is kept.
    arguments.push_back(std::move(argument));
  }
}

}  // namespace syllabra
