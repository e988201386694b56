/*
 * Builds the Windows implementation of the platform interface and hands out its console, files and
 * name lookup as references to members, so they live only as long as the platform object. The
 * command line comes from the system rather than from main's parameters. A separate function
 * reports a start failure straight to the standard handles and needs no platform object.
 */
#include "platform/host.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/command_line_tail.h"
#include "platform/console_core.h"
#include "platform/windows/calls.h"
#include "platform/windows/console.h"
#include "platform/windows/files.h"
#include "platform/windows/interrupt.h"
#include "platform/windows/name_lookup.h"

namespace syllabra {
namespace {

using windows_host::InstallControlHandler;
using windows_host::OemFromWide;
using windows_host::StandardInput;
using windows_host::TidyUpAndDie;
using windows_host::WindowsConsoleDevice;
using windows_host::WindowsFiles;
using windows_host::WindowsNameLookup;

class WindowsPlatform : public Platform {
 public:
  // The system hands over one command line; the tail is the rest of it after
  // the program name, in the console's code page.
  WindowsPlatform()
      : tail_(OemFromWide(TailAfterProgramName(GetCommandLineW()))),
        console_(console_device_, standard_input_, HoldingFor(console_device_)) {
    // Runs after all members are built; the handler works on g_tidy alone, so it needs no pointer
    // to this object.
    InstallControlHandler();
  }
  ~WindowsPlatform() override { SetConsoleCtrlHandler(TidyUpAndDie, FALSE); }
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

  std::string CommandTail() override { return tail_; }
  std::vector<std::string> Arguments() override {
    std::vector<std::string> arguments;
    // Splits the wide text again instead of tail_, so argument bounds are found before conversion
    // to the code page.
    for (const std::wstring& argument :
         SplitWindowsArguments(TailAfterProgramName(GetCommandLineW()))) {
      arguments.push_back(OemFromWide(argument));
    }
    return arguments;
  }

  const PathSyntax& path_syntax() const override { return kWindowsPathSyntax; }

  Console& console() override { return console_; }
  Files& files() override { return files_; }
  NameLookup& name_lookup() override { return name_lookup_; }

 private:
  std::string tail_;
  // This and standard_input_ must stay declared before console_, whose constructor receives both:
  // members are initialised in declaration order.
  WindowsConsoleDevice console_device_;
  StandardInput standard_input_;
  ConsoleCore console_;
  WindowsFiles files_;
  WindowsNameLookup name_lookup_;
};

}  // namespace

std::unique_ptr<Platform> MakeHostPlatform(int, char**) {
  return std::make_unique<WindowsPlatform>();
}

void WriteStartFailure(std::string_view report, std::string_view diagnostic) {
  // WriteAll gives 0 on success, else a Windows error; after a failed report the line break is
  // skipped, but the diagnostic is still tried.
  const bool shown = windows_host::WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), report) == 0;
  // The diagnostic begins a line, as the console's own do.
  if (shown && !report.ends_with('\n') && windows_host::StandardErrorJoinsOutput()) {
    windows_host::WriteAll(GetStdHandle(STD_ERROR_HANDLE), "\n");
  }
  windows_host::WriteAll(GetStdHandle(STD_ERROR_HANDLE), diagnostic);
}

}  // namespace syllabra
