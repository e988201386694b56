#include "output/write_object_file.h"

#include <string_view>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "output/file_kinds.h"

namespace syllabra {
void WriteObjectFile(Files& files, const std::string& object_name, const std::string& source_name,
                     const std::string& bytes) {
  // Compiled bytes must never take the place of the user's source, nor of
  // another source: "compile *.exc" names a second source as the object.
  if (files.SameFile(object_name, source_name)) {
    RaiseHostFailure(kAccessDenied, {0, true, "creating", object_name, "it is the source file"});
  }
  if (const auto existing = files.ExistingFileName(object_name)) {
    if (HasSourceExtension(object_name) || HasSourceExtension(*existing)) {
      RaiseHostFailure(kAccessDenied,
                       {0, true, "creating", object_name, "it is an existing source file"});
    }
  }
  const auto file = files.CreateReplacement(object_name);
  if (file->Write(bytes) != bytes.size()) {
    RaiseHostFailure(kDiskFull, {0, true, "writing", object_name, "the disk is full"});
  }
  file->Commit();
}

}  // namespace syllabra
