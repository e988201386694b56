#ifndef COMPILE_PLATFORM_PATH_SYNTAX_H_
#define COMPILE_PLATFORM_PATH_SYNTAX_H_

#include <cstddef>
#include <string_view>

namespace syllabra {

// How the host spells a path: which characters end a directory part, and
// whether "/", the option character, can also begin a path.
struct PathSyntax {
  std::string_view separators;
  // A letter and a colon at the start name a drive, as in "c:medical".
  bool drive_letters = false;
  bool slash_begins_path = false;
};

// POSIX: "/" alone separates, and "/home/me/x" is a path.
inline constexpr PathSyntax kPosixPathSyntax{"/", false, true};
// Windows: "\" and "/" separate, after a drive colon too, and "/" always
// begins an option.
inline constexpr PathSyntax kWindowsPathSyntax{"\\/", true, false};

// Whether `argument` is a path that begins with the option character "/":
// one with a further "/", such as "/home/me/x", while "/A" and "/Chain"
// stay options.
inline bool IsRootedPath(const PathSyntax& syntax, std::string_view argument) {
  return syntax.slash_begins_path && argument.size() > 1 && argument[0] == '/' &&
         argument.find('/', 1) != std::string_view::npos;
}

// Where the last component of `name` begins: after its last separator or
// drive colon; 0 for a name without a directory part.
inline std::size_t LastComponentStart(const PathSyntax& syntax, std::string_view name) {
  const std::size_t separator = name.find_last_of(syntax.separators);
  if (separator != std::string_view::npos) return separator + 1;
  const bool drive = syntax.drive_letters && name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
  return drive ? 2 : 0;
}

}  // namespace syllabra

#endif  // COMPILE_PLATFORM_PATH_SYNTAX_H_
