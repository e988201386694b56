#ifndef COMPILE_PLATFORM_MEMORY_PLATFORM_H_
#define COMPILE_PLATFORM_MEMORY_PLATFORM_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/unattended_console.h"
#include "platform/platform.h"

namespace syllabra {

// A host in memory for a run the program makes inside itself: one folder,
// holding the source `source` with the text `text` and the files `others`
// (never read), nobody at the keyboard, and the object file written kept
// here. The text must outlive it.
class MemoryPlatform : public Platform, private Files {
 public:
  MemoryPlatform(std::vector<std::string> arguments, std::string source, std::string_view text,
                 std::vector<std::string> others);

  const std::string& console_bytes() const { return console_.bytes(); }
  std::optional<std::string>& object() { return object_; }

  std::string CommandTail() override;
  std::vector<std::string> Arguments() override { return arguments_; }
  // The names of a run in memory never begin with "/".
  const PathSyntax& path_syntax() const override { return kPosixPathSyntax; }
  Console& console() override { return console_; }
  Files& files() override { return *this; }
  // Its names are the run's own, each with one spelling and none a device.
  NameLookup& name_lookup() override { return names_; }

 private:
  std::unique_ptr<InputFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<Folder> OpenStart(std::string_view path, std::string_view& rest) override;
  std::unique_ptr<HeldInterrupts> HoldInterrupts() override;

  std::vector<std::string> arguments_;
  std::string source_;
  std::string_view text_;
  std::vector<std::string> others_;
  NoNameLookup names_;
  UnattendedConsole console_;
  std::optional<std::string> object_;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_MEMORY_PLATFORM_H_
