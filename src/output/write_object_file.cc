#include "output/write_object_file.h"

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {

void WriteObjectFile(Files& files, const std::string& object_name, const std::string& source_name,
                     const std::string& bytes) {
  // Compiled bytes must never take the place of the user's source.
  if (files.SameFile(object_name, source_name)) {
    RaiseHostFailure(kAccessDenied, {0, true, "creating", object_name, "it is the source file"});
  }
  const auto file = files.CreateReplacement(object_name);
  if (file->Write(bytes) != bytes.size()) {
    RaiseHostFailure(kDiskFull, {0, true, "writing", object_name, "the disk is full"});
  }
  file->Commit();
}

}  // namespace syllabra
