#ifndef COMPILE_PLATFORM_MEMORY_UNATTENDED_CONSOLE_H_
#define COMPILE_PLATFORM_MEMORY_UNATTENDED_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "errors/diagnostic.h"
#include "platform/console.h"

namespace syllabra {

// A console nobody sits at, for a run the program makes inside itself:
// what it prints is kept, every prompt is answered with Enter, the cursor
// is nowhere, and the diagnostics are dropped (the run's own report is what
// its caller reads).
class UnattendedConsole : public Console {
 public:
  const std::string& bytes() const { return bytes_; }

  void Write(std::string_view bytes) override { bytes_ += bytes; }
  void Flush() override {}
  std::string Echoed(std::string_view text) const override { return std::string(text); }
  std::string Ask(std::string_view /*prompt*/, std::size_t /*longest*/) override { return {}; }
  std::size_t ReadInput(std::span<char> /*buffer*/) override { return 0; }
  void CursorToLineStart() override {}
  void RestoreCursor() override {}
  void WriteDiagnostic(std::string_view /*bytes*/) override {}
  DiagnosticStyle StyleOfDiagnostics() override { return {}; }

 private:
  std::string bytes_;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_MEMORY_UNATTENDED_CONSOLE_H_
