#include "platform/console_core.h"

namespace syllabra {

ConsoleCore::ConsoleCore(ConsoleDevice& device, KeyboardBytes& keyboard, bool hold_back_output)
    : device_(device),
      output_(!hold_back_output,
              [this](std::string_view bytes) { return device_.WriteOutput(bytes); }),
      keyboard_(keyboard) {}

ConsoleCore::~ConsoleCore() { RestoreCursor(); }

std::string ConsoleCore::Echoed(std::string_view text) const {
  return device_.OutputIsTerminal() ? ShownOnTerminal(text, device_.TerminalHasHighControls())
                                    : std::string(text);
}

std::string ConsoleCore::Ask(std::string_view prompt, std::size_t longest) {
  Write(Echoed(prompt));
  Flush();
  // Someone types at a terminal while the prompt goes elsewhere: show it
  // where the answer is typed.
  const bool keyboard_is_terminal = device_.KeyboardIsTerminal();
  if (keyboard_is_terminal && !device_.OutputIsTerminal()) {
    device_.WriteToKeyboardTerminal(ShownOnTerminal(prompt, device_.TerminalHasHighControls()));
  }
  std::string answer = keyboard_.ReadLine(longest);
  // On a terminal the Enter has already moved the cursor down.
  if (!keyboard_is_terminal) Write("\r\n");
  return answer;
}

void ConsoleCore::CursorToLineStart() {
  if (!device_.OutputIsTerminal()) return;
  cursor_hidden_ = true;
  device_.HideCursorAtLineStart();
}

void ConsoleCore::RestoreCursor() {
  if (!cursor_hidden_) return;
  cursor_hidden_ = false;
  device_.ShowCursor();
}

}  // namespace syllabra
