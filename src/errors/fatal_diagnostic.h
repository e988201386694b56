#ifndef COMPILE_ERRORS_FATAL_DIAGNOSTIC_H_
#define COMPILE_ERRORS_FATAL_DIAGNOSTIC_H_

#include <string>
#include <string_view>

#include "errors/diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"

namespace syllabra {

// What a file that is opened, read and closed is to the run: the source it
// compiles, an object file it lists, or a file of expectations it tests.
enum class InputFileKind { kSource, kObject, kExpectations };

// The one line for standard error that says why a fatal error ended the
// run: what was being done, the file and the host's own words. A limit met
// in a source (`place` with a line) starts with the place; everything else
// with the program's name. Every mode words a host failure alike.
std::string FatalErrorDiagnostic(const FatalError& error, const SourcePlace& place,
                                 DiagnosticStyle style,
                                 InputFileKind input = InputFileKind::kSource);

// The sentence of that line, without the place or the program's name.
std::string FatalErrorMessage(const FatalError& error, const SourcePlace& place,
                              InputFileKind input = InputFileKind::kSource);

// The diagnostic of error 8, memory run out, without colour: kept ready,
// since making it could need memory.
std::string_view OutOfMemoryDiagnostic();

// The limit's sentence, also for the check of a whole source.
std::string LimitMessage(int number, const SourcePlace& place);

}  // namespace syllabra

#endif  // COMPILE_ERRORS_FATAL_DIAGNOSTIC_H_
