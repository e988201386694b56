#ifndef COMPILE_PLATFORM_PLATFORM_H_
#define COMPILE_PLATFORM_PLATFORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/name_lookup.h"
#include "platform/path_syntax.h"

namespace syllabra {

// Everything a run needs from the host it runs on.
class Platform {
 public:
  virtual ~Platform() = default;

  // The text typed after the command name, exactly as the host hands it over.
  virtual std::string CommandTail() = 0;

  // The arguments after the command name, one each as the host's own rules
  // split them: the shell's words on POSIX, the C runtime's rules on
  // Windows. For the modes that take one file name an argument.
  virtual std::vector<std::string> Arguments() = 0;

  // How the host spells paths.
  virtual const PathSyntax& path_syntax() const = 0;

  virtual Console& console() = 0;
  virtual Files& files() = 0;

  // What stands under names.
  virtual NameLookup& name_lookup() = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_PLATFORM_H_
