#include "platform/console_core.h"

#include "text/line_end.h"

namespace syllabra {
namespace {

// The codeset of a locale name "language_TERRITORY.codeset@modifier" is
// UTF-8, spelled in any case, with or without its hyphen.
bool NamesUtf8(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (const char c : codeset) {
    if (c == '-') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded == "utf8";
}

}  // namespace

TerminalCharacters CharactersOfLocale(std::string_view lc_all, std::string_view lc_ctype,
                                      std::string_view lang) {
  for (const std::string_view value : {lc_all, lc_ctype, lang}) {
    if (!value.empty()) {
      return NamesUtf8(value) ? TerminalCharacters::kUtf8 : TerminalCharacters::kSingleByte;
    }
  }
  return TerminalCharacters::kSingleByte;
}

ConsoleCore::ConsoleCore(ConsoleDevice& device, KeyboardBytes& keyboard, OutputHolding output)
    : device_(device),
      output_(output,
              [this](std::string_view bytes) {
                std::optional<FatalError> failure = device_.WriteOutput(bytes);
                if (!failure && !bytes.empty()) {
                  last_output_byte_ = bytes.back();
                  output_came_last_ = true;
                }
                return failure;
              }),
      input_(keyboard),
      keyboard_(keyboard) {}

ConsoleCore::~ConsoleCore() { RestoreCursor(); }

TerminalCharacters ConsoleCore::Characters() const {
  if (!characters_) {
    characters_ = device_.TerminalHasHighControls()
                      ? CharactersOfLocale(device_.EnvironmentVariable("LC_ALL"),
                                           device_.EnvironmentVariable("LC_CTYPE"),
                                           device_.EnvironmentVariable("LANG"))
                      : TerminalCharacters::kCodePage;
  }
  return *characters_;
}

std::string ConsoleCore::Echoed(std::string_view text) const {
  return device_.OutputIsTerminal() ? ShownOnTerminal(text, Characters()) : std::string(text);
}

DiagnosticStyle ConsoleCore::StyleOfDiagnostics() {
  DiagnosticStyle style = device_.StyleOfDiagnostics();
  style.characters = Characters();
  return style;
}

std::string ConsoleCore::Ask(std::string_view prompt, std::size_t longest) {
  Write(Echoed(prompt));
  Flush();
  // Someone types at a terminal while the prompt goes elsewhere: show it
  // where the answer is typed.
  const bool keyboard_is_terminal = device_.KeyboardIsTerminal();
  if (keyboard_is_terminal) waiting_prompt_ = ShownOnTerminal(prompt, Characters());
  if (keyboard_is_terminal && !device_.OutputIsTerminal()) {
    device_.WriteToKeyboardTerminal(waiting_prompt_);
  }
  std::string answer = keyboard_.ReadLine(longest);
  waiting_prompt_.clear();
  // On a terminal the Enter has already moved the cursor down.
  if (!keyboard_is_terminal) Write(kLineEnd);
  if (keyboard_is_terminal && device_.OutputIsTerminal()) last_output_byte_ = '\n';
  return answer;
}

void ConsoleCore::ShowPromptAgain() {
  if (!waiting_prompt_.empty()) device_.WriteToKeyboardTerminal(waiting_prompt_);
}

// A report may end without a line end (error 14's does); a diagnostic
// that follows it on the same stream, or on standard error joined to
// standard output, starts a line of its own, so that an editor reading
// "file:line:" finds it at the start of a line.
void ConsoleCore::WriteDiagnostic(std::string_view bytes) {
  if (bytes.empty()) return;
  bool line_open = last_error_byte_ != '\n';
  // Where the two streams tell apart, it matters whether they are one.
  if (output_came_last_ && (last_output_byte_ != '\n') != line_open && device_.ErrorJoinsOutput()) {
    line_open = !line_open;
  }
  if (line_open && bytes.front() != '\r' && bytes.front() != '\n') device_.WriteError("\n");
  device_.WriteError(bytes);
  last_error_byte_ = bytes.back();
  output_came_last_ = false;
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
