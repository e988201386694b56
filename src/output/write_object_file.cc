#include "output/write_object_file.h"

#include <string>
#include <string_view>

#include "base/upper_case.h"
#include "output/replace_file.h"

namespace syllabra {
namespace {

// Whether the last part of `name` ends in ".EXC", in any case of its
// letters.
bool HasSourceExtension(const PathSyntax& syntax, std::string_view name) {
  constexpr std::string_view kExtension = ".EXC";
  name.remove_prefix(LastComponentStart(syntax, name));
  return name.size() >= kExtension.size() &&
         UpperCased(std::string(name.substr(name.size() - kExtension.size()))) == kExtension;
}

// Compiled bytes must never take the place of the user's source, nor of
// another source: "compile *.exc" names a second source as the object.
void RefuseSources(const PathSyntax& syntax, const std::optional<FileIdentity>& source,
                   const ReplacementTarget& target) {
  if (source && target.entry.identity == *source) {
    RefuseReplacement(target, "it is the source file");
  }
  for (const std::string& name : target.names_on_the_way) {
    if (HasSourceExtension(syntax, name))
      RefuseReplacement(target, "it is an existing source file");
  }
  if (HasSourceExtension(syntax, target.name)) {
    RefuseReplacement(target, "it is an existing source file");
  }
  for (const std::string& other : target.folder.Names()) {
    if (HasSourceExtension(syntax, other) && other != target.name &&
        target.folder.LookAt(other).identity == target.entry.identity) {
      RefuseReplacement(target, "it is the source file '" + other + "' under another name");
    }
  }
}

}  // namespace

void WriteObjectFile(Files& files, const std::string& object_name,
                     const std::optional<FileIdentity>& source, const std::string& bytes) {
  ReplaceFile(files, object_name, bytes, [&](const ReplacementTarget& target) {
    RefuseSources(files.path_syntax(), source, target);
  });
}

}  // namespace syllabra
