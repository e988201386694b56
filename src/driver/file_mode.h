#ifndef COMPILE_DRIVER_FILE_MODE_H_
#define COMPILE_DRIVER_FILE_MODE_H_

#include <string>
#include <string_view>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "driver/command_line.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "source/exception_table.h"

namespace syllabra {

// The two modes of the banner, whose errors RunProgram reports: `context`
// tells it where in a source the run stood, and `source_note` what a
// diagnostic of a missing source adds. Each returns the exit status of a
// run that ends without an error.

// Compiles the one rule of the command tail `tail` and shows it.
int RunImmediateMode(std::string tail, TextStore& store, Console& console, CompileContext& context);

// Reads the options and names of `tail`, loads and compiles the source and
// writes the object file. A `quiet` run asks for no name: a missing one is
// error 127.
int RunFileMode(std::string_view tail, bool quiet, Platform& platform, ArgumentList& arguments,
                ExceptionTable& table, TextStore& store, CompileContext& context,
                std::string& source_note);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_FILE_MODE_H_
