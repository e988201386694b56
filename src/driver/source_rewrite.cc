#include "driver/source_rewrite.h"

#include <cstddef>

#include "output/replace_file.h"

namespace syllabra {

std::string ReadWhole(InputFile& file) {
  std::string bytes;
  char buffer[1 << 14];
  for (std::size_t got = 0; (got = file.Read(buffer)) != 0;) bytes.append(buffer, got);
  return bytes;
}

void RewriteSource(Files& files, const std::string& name,
                   const std::optional<FileIdentity>& identity, std::string_view original,
                   std::string_view replacement) {
  ReplaceFile(files, name, replacement, [&](const ReplacementTarget& target) {
    if (identity && target.entry.identity != *identity) {
      RefuseReplacement(target, "it is another file than the one read");
    }
    if (ReadWhole(*files.OpenForReading(name)) != original) {
      RefuseReplacement(target, "it changed since it was read");
    }
  });
}

}  // namespace syllabra
