#ifndef COMPILE_PLATFORM_PLATFORM_H_
#define COMPILE_PLATFORM_PLATFORM_H_

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/path_syntax.h"

namespace syllabra {

// Everything a run needs from the host it runs on.
class Platform {
 public:
  virtual ~Platform() = default;

  // The text typed after the command name, exactly as the host hands it over.
  virtual std::string CommandTail() = 0;

  // How the host spells paths.
  virtual const PathSyntax& path_syntax() const = 0;

  virtual Console& console() = 0;
  virtual Files& files() = 0;
};

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_PLATFORM_H_
