#ifndef COMPILE_DRIVER_FILE_NAMES_H_
#define COMPILE_DRIVER_FILE_NAMES_H_

#include <string_view>

#include "base/text_store.h"
#include "driver/command_line.h"
#include "platform/console.h"
#include "platform/name_lookup.h"
#include "platform/path_syntax.h"
#include "platform/platform.h"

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

// The source that a mode of its own reads for the argument `argument`, as
// file mode names a source given on the command line: the default extension
// added where the last part of the name holds no dot, the file then found
// regardless of case. A name that stands for a folder is kept as it is, so
// that it is reported as the folder it is, and so is one of a character
// device or FIFO, which has no extension, as an object file of that name
// gets none.
std::string SourceNameOf(const std::string& argument, const PathSyntax& syntax, NameLookup& lookup);

// Warns on standard error of a name that stands for several files that
// differ only in case, naming the one `taken` ("read", "replaced").
void WarnOfCaseAmbiguity(Platform& platform, std::string_view what, const std::string& name,
                         std::string_view taken);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FILE_NAMES_H_
