#include "driver/file_names.h"

#include <string>

#include "compiler/upper_case.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

constexpr std::string_view kSourceExtension = ".EXC";

// A dot anywhere counts, in a directory part too.
bool HoldsDot(std::string_view name) { return name.find('.') != std::string_view::npos; }

std::string WithExtension(std::string name, std::string_view extension) {
  if (!HoldsDot(name)) name += extension;
  return name;
}

}  // namespace

FileNames SettleFileNames(const ArgumentList& arguments, std::string_view object_extension,
                          Console& console, TextStore& store) {
  FileNames names{StoredText(store), StoredText(store)};

  if (arguments.argument(1).empty()) {
    console.Write("Source file [.EXC]: ");
    std::string answer = console.ReadKeyboardLine();
    if (answer.empty()) {
      RaiseUserError("Source file must be specified.",
                     "no source file name: the answer to the prompt 'Source file [.EXC]: ' "
                     "is empty");
    }
    names.source.Assign(UpperCased(WithExtension(std::move(answer), kSourceExtension)));
  } else {
    names.source.Assign(WithExtension(arguments.argument(1), kSourceExtension));
  }

  // The default object name keeps the case of the source name.
  const std::string& source = names.source.value();
  names.object.Assign(source.substr(0, source.find('.')) + std::string(object_extension));

  if (arguments.argument(2).empty() || arguments.IsOption(2)) {
    console.Write("Object file [" + names.object.value() + "]: ");
    std::string answer = console.ReadKeyboardLine();
    if (!answer.empty()) {
      names.object.Assign(UpperCased(WithExtension(std::move(answer), object_extension)));
    }
  } else {
    names.object.Assign(WithExtension(arguments.argument(2), object_extension));
  }
  return names;
}

}  // namespace syllabra
