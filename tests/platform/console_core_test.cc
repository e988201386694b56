/*
 * Checks how the console picks the character set of a terminal and escapes control characters by
 * it. CharactersOfLocale is tested alone on the three locale variables; ConsoleCore is then built
 * on a stub device and keyboard, so that the choice runs from the device's environment to the
 * escaped text. The echoed text and the diagnostic style have to agree in each row.
 */
#include "platform/console_core.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace syllabra {
namespace {

// The first variable that is not empty decides alone, even if a later one names UTF-8. The codeset
// is what follows the dot, up to an @ if there is one: "sr_RS.UTF-8@latin" gives UTF-8, while
// "UTF-8" has no dot and counts as single-byte.
TEST(CharactersOfLocale, TheFirstVariableSetNamesTheLocale) {
  constexpr auto kUtf8 = TerminalCharacters::kUtf8;
  constexpr auto kSingle = TerminalCharacters::kSingleByte;
  const struct {
    std::string_view lc_all, lc_ctype, lang;
    TerminalCharacters characters;
  } rows[] = {
      {"", "", "", kSingle},
      {"", "", "C", kSingle},
      {"", "", "POSIX", kSingle},
      {"", "", "en_US.UTF-8", kUtf8},
      {"", "", "C.UTF-8", kUtf8},
      {"", "", "de_DE.utf8", kUtf8},
      {"", "", "sr_RS.UTF-8@latin", kUtf8},
      {"", "", "de_DE.ISO-8859-1", kSingle},
      {"", "", "de_DE@euro", kSingle},
      {"", "", "en_US.UTF-16", kSingle},
      {"", "", "UTF-8", kSingle},  // no codeset: a locale of that name
      // LC_ALL before LC_CTYPE before LANG; an empty one counts as unset.
      {"C", "en_US.UTF-8", "en_US.UTF-8", kSingle},
      {"en_US.UTF-8", "C", "C", kUtf8},
      {"", "C", "en_US.UTF-8", kSingle},
      {"", "ru_RU.UTF-8", "C", kUtf8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.lc_all) + "|" + std::string(row.lc_ctype) + "|" +
                 std::string(row.lang));
    EXPECT_EQ(CharactersOfLocale(row.lc_all, row.lc_ctype, row.lang), row.characters);
  }
}

// A device of data: both streams terminals, an environment set per case.
class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice(std::map<std::string, std::string> environment, bool high_controls)
      : environment_(std::move(environment)), high_controls_(high_controls) {}

  bool OutputIsTerminal() const override { return true; }
  bool KeyboardIsTerminal() const override { return true; }
  // When false, the locale is not consulted: the last row below sets a UTF-8 LANG and still
  // expects kCodePage.
  bool TerminalHasHighControls() const override { return high_controls_; }
  // An unset variable reads as an empty string, which the choice of locale treats alike.
  std::string EnvironmentVariable(std::string_view name) const override {
    const auto found = environment_.find(std::string(name));
    return found == environment_.end() ? std::string() : found->second;
  }
  std::optional<FatalError> WriteOutput(std::string_view /*bytes*/) override { return {}; }
  // The same style for every row; the characters the test expects in it have to be filled in by
  // ConsoleCore.
  DiagnosticStyle StyleOfDiagnostics() const override { return {.escape_controls = true}; }
  void WriteError(std::string_view /*bytes*/) override {}
  void WriteToKeyboardTerminal(std::string_view /*bytes*/) override {}
  void HideCursorAtLineStart() override {}
  void ShowCursor() override {}

 private:
  std::map<std::string, std::string> environment_;
  bool high_controls_;
};

class NoKeyboard : public KeyboardBytes {
 public:
  // Zero bytes mean the end of input; the console needs a keyboard to be built, but this test
  // reads none.
  std::size_t ReadSome(std::span<char> /*buffer*/) override { return 0; }
};

// Both streams escape by the characters of the terminal's locale, read
// from the device's environment; a console of a code page keeps its rule.
TEST(ConsoleCore, EscapesBothStreamsByTheTerminalsLocale) {
  const std::string name = "\xd1\x81\xd0\xbb\xc2\x9b.exc";  // "сл", CSI in UTF-8
  // The name holds d1 81, d0 bb and c2 9b. Read as UTF-8, 81 is the second byte of a letter and
  // stays, while c2 9b is one control character and both its bytes are escaped. Read as single
  // bytes, 81 and 9b each fall in the control range 80 to 9f and are escaped, and c2 stays. The
  // code page row expects the name unchanged.
  const struct {
    std::map<std::string, std::string> environment;
    bool high_controls;
    std::string shown;
    TerminalCharacters characters;
  } rows[] = {
      {{{"LANG", "en_US.UTF-8"}},
       true,
       "\xd1\x81\xd0\xbb\\xc2\\x9b.exc",
       TerminalCharacters::kUtf8},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}},
       true,
       "\xd1\\x81\xd0\xbb\xc2\\x9b.exc",
       TerminalCharacters::kSingleByte},
      {{}, true, "\xd1\\x81\xd0\xbb\xc2\\x9b.exc", TerminalCharacters::kSingleByte},
      {{{"LANG", "en_US.UTF-8"}}, false, name, TerminalCharacters::kCodePage},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    TerminalDevice device(row.environment, row.high_controls);
    NoKeyboard keyboard;
    ConsoleCore console(device, keyboard, OutputHolding::kWrittenThrough);
    EXPECT_EQ(console.Echoed(name), row.shown);
    const DiagnosticStyle style = console.StyleOfDiagnostics();
    EXPECT_EQ(style.characters, row.characters);
    // The style is applied by a separate function here, so a difference from Echoed would show.
    EXPECT_EQ(Shown(name, style), row.shown);
  }
}

}  // namespace
}  // namespace syllabra
