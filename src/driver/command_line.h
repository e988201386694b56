#ifndef COMPILE_DRIVER_COMMAND_LINE_H_
#define COMPILE_DRIVER_COMMAND_LINE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_store.h"
#include "platform/path_syntax.h"

namespace syllabra {

// The command tail less the blanks and tabs at its start; nothing else of
// it changes.
std::string TrimCommandTail(std::string_view tail);

// The rest of a command tail (trimmed) whose first argument, as
// SplitCommandLine would cut it, is the flag "--quiet": the tail with the
// flag taken off. nullopt for any other tail.
std::optional<std::string_view> TailAfterQuietFlag(std::string_view tail);

// The file-mode arguments: at most three, numbered from 1. The slot list
// and the arguments are charged to the run's TextStore.
class ArgumentList {
 public:
  static constexpr int kMaxArgs = 3;

  explicit ArgumentList(TextStore& store);
  ~ArgumentList();
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  int count() const { return count_; }
  // Argument k (1 to kMaxArgs); empty when it was not given.
  const std::string& argument(int k) const;
  // Whether argument k is an option: it begins with "/" or "-" and is not a
  // path of the host.
  bool IsOption(int k) const;

  // Stores the next argument. Raises error 14 when it does not fit.
  void Add(std::string argument, bool is_rooted_path);

 private:
  TextStore& store_;
  std::array<StoredText, kMaxArgs + 1> slots_;  // slot 0 is never used
  std::array<bool, kMaxArgs + 1> rooted_paths_{};
  int count_ = 0;
};

// Splits the tail at blanks, tabs and commas into `arguments`; a run of
// separators counts as one. An argument that is a path of the host
// beginning with "/" is no option. Raises error 127 at the first character
// of a fourth argument.
void SplitCommandLine(std::string_view tail, ArgumentList& arguments,
                      const PathSyntax& path_syntax);

}  // namespace syllabra

#endif  // COMPILE_DRIVER_COMMAND_LINE_H_
