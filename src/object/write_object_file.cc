#include "object/write_object_file.h"

#include <string>
#include <string_view>

#include "object/file_kinds.h"
#include "replace/replace_file.h"

namespace syllabra {
namespace {

// Compiled bytes must never take the place of the user's source, nor of
// another source: "compile *.exc" names a second source as the object.
void RefuseSources(const std::optional<FileIdentity>& source, const ReplacementTarget& target) {
  if (source && target.entry.identity == *source) {
    RefuseReplacement(target, "it is the source file");
  }
  for (const std::string& name : target.names_on_the_way) {
    if (HasSourceExtension(name)) RefuseReplacement(target, "it is an existing source file");
  }
  if (HasSourceExtension(target.name)) {
    RefuseReplacement(target, "it is an existing source file");
  }
  for (const std::string& other : target.names_in_folder) {
    if (HasSourceExtension(other) && other != target.name &&
        target.folder.LookAt(other).identity == target.entry.identity) {
      RefuseReplacement(target, "it is the source file '" + other + "' under another name");
    }
  }
}

}  // namespace

void WriteObjectFile(Files& files, const std::string& object_name,
                     const std::optional<FileIdentity>& source, const std::string& bytes) {
  ReplacementRules rules;
  rules.before = [&](const ReplacementTarget& target) { RefuseSources(source, target); };
  ReplaceFile(files, object_name, bytes, rules);
}

}  // namespace syllabra
