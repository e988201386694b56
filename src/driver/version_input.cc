#include "driver/version_input.h"

#include <algorithm>

#include "driver/held_source.h"
#include "object/file_kinds.h"
#include "text/upper_case.h"

namespace syllabra {

std::string ReadVersionBytes(Platform& platform, const VersionArgument& argument) {
  if (argument.name == "-") return HoldInput(platform.console(), argument.shown);
  const auto file = platform.files().OpenForReading(argument.name);
  std::string bytes = HoldSource(*file, argument.name);
  file->Close();
  return bytes;
}

Version ReadVersionArgument(Platform& platform, const VersionArgument& argument) {
  return ReadVersion(argument.shown, ReadVersionBytes(platform, argument));
}

InputFileKind KindOfInput(const std::string& name) {
  const std::string end =
      UpperCased(name.substr(name.size() - std::min<std::size_t>(name.size(), 4)));
  const bool object =
      end == kPlainExtension || end == kChainedExtension || end == kAutoloadExtension;
  return object ? InputFileKind::kObject : InputFileKind::kSource;
}

}  // namespace syllabra
