#ifndef COMPILE_DRIVER_QUIET_PLATFORM_H_
#define COMPILE_DRIVER_QUIET_PLATFORM_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "errors/diagnostic.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace syllabra {

// The console of a run given --quiet: nothing reaches standard output (no
// banner, report, progress figure or cursor), while standard error takes
// the diagnostics as ever.
class QuietConsole : public Console {
 public:
  explicit QuietConsole(Console& console) : console_(console) {}

  void Write(std::string_view /*bytes*/) override {}
  void Flush() override {}
  std::string Echoed(std::string_view text) const override { return console_.Echoed(text); }
  // A quiet run settles its names without asking (see SettleFileNames);
  // were it asked, the prompt would be unseen and the answer the end of
  // input.
  std::string Ask(std::string_view /*prompt*/, std::size_t /*longest*/) override { return {}; }
  std::size_t ReadInput(std::span<char> buffer) override { return console_.ReadInput(buffer); }
  void CursorToLineStart() override {}
  void RestoreCursor() override {}
  void WriteDiagnostic(std::string_view bytes) override { console_.WriteDiagnostic(bytes); }
  DiagnosticStyle StyleOfDiagnostics() override { return console_.StyleOfDiagnostics(); }

 private:
  Console& console_;
};

// The host of a run given --quiet: the host itself, but for its console.
class QuietPlatform : public Platform {
 public:
  explicit QuietPlatform(Platform& platform) : platform_(platform), console_(platform.console()) {}

  std::string CommandTail() override { return platform_.CommandTail(); }
  std::vector<std::string> Arguments() override { return platform_.Arguments(); }
  const PathSyntax& path_syntax() const override { return platform_.path_syntax(); }
  Console& console() override { return console_; }
  Files& files() override { return platform_.files(); }
  NameLookup& name_lookup() override { return platform_.name_lookup(); }

 private:
  Platform& platform_;
  QuietConsole console_;
};

}  // namespace syllabra

#endif  // COMPILE_DRIVER_QUIET_PLATFORM_H_
