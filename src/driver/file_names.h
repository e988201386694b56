#ifndef COMPILE_DRIVER_FILE_NAMES_H_
#define COMPILE_DRIVER_FILE_NAMES_H_

#include <string_view>

#include "base/text_store.h"
#include "driver/command_line.h"
#include "platform/console.h"
#include "platform/name_lookup.h"
#include "platform/path_syntax.h"

namespace syllabra {

// The two file names of a file-mode run.
struct FileNames {
  StoredText source;
  StoredText object;
};

// Takes the source and object names from arguments 1 and 2, asking at the
// keyboard for a missing one, and adds the default extensions to a name
// whose last path component holds no dot, but not to an object name that
// `lookup` finds to be a character device or FIFO; the default object name
// is the source name up to the first dot of that component. Names typed at a
// prompt are upper-cased; names from the command line keep their case.
// Raises error 127 when no source name is given, and error 14 when a name
// or an answer does not fit in `store`.
FileNames SettleFileNames(const ArgumentList& arguments, std::string_view object_extension,
                          const PathSyntax& syntax, NameLookup& lookup, Console& console,
                          TextStore& store);

// For a run that asks nothing at the keyboard (--quiet): raises error 127
// when SettleFileNames would ask for the source or the object name.
void RequireNamesGiven(const ArgumentList& arguments);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FILE_NAMES_H_
