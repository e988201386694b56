#include "driver/version_input.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/upper_case.h"
#include "output/file_kinds.h"

namespace syllabra {

std::string ReadVersionBytes(Platform& platform, const std::string& name, bool& end_seen) {
  std::string bytes;
  // One byte more than is kept tells whether there were more.
  const auto fill = [&](auto read) {
    std::array<char, std::size_t{1} << 14> block{};
    while (bytes.size() <= kLargestVersion) {
      const std::size_t wanted = std::min(block.size(), kLargestVersion + 1 - bytes.size());
      const std::size_t count = read(std::span<char>(block.data(), wanted));
      if (count == 0) break;
      bytes.append(block.data(), count);
    }
  };
  if (name == "-") {
    fill([&](std::span<char> buffer) { return platform.console().ReadInput(buffer); });
  } else {
    const auto file = platform.files().OpenForReading(name);
    fill([&](std::span<char> buffer) { return file->Read(buffer); });
    file->Close();
  }
  end_seen = bytes.size() <= kLargestVersion;
  if (!end_seen) bytes.resize(kLargestVersion);
  return bytes;
}

Version ReadVersionArgument(Platform& platform, const VersionArgument& argument) {
  bool end_seen = true;
  const std::string bytes = ReadVersionBytes(platform, argument.name, end_seen);
  return ReadVersion(argument.shown, bytes, end_seen);
}

InputFileKind KindOfInput(const std::string& name) {
  const std::string end =
      UpperCased(name.substr(name.size() - std::min<std::size_t>(name.size(), 4)));
  const bool object =
      end == kPlainExtension || end == kChainedExtension || end == kAutoloadExtension;
  return object ? InputFileKind::kObject : InputFileKind::kSource;
}

}  // namespace syllabra
