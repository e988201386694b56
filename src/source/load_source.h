#ifndef COMPILE_SOURCE_LOAD_SOURCE_H_
#define COMPILE_SOURCE_LOAD_SOURCE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "base/text_store.h"
#include "errors/source_place.h"
#include "platform/files.h"
#include "source/exception_table.h"

namespace syllabra {

// What is kept of a line once the table takes no more, or of a line that
// the store cannot hold: enough to tell that it would not have fitted.
inline constexpr std::size_t kLineKeptPastTheTable = TextStore::kCapacity + 1;

// What a load does at each line, and where the table or the store has no
// room for one: a compile run ends there, a check notes it and reads on.
class LoadSink {
 public:
  virtual ~LoadSink() = default;
  // Line `number` finds the table full (error 9) or does not fit in the
  // store (error 14). Raising ends the load. Returning lets it read on to
  // the end, with the table left as it stands: nothing further is stored.
  virtual void LimitReached(int error, std::size_t number) = 0;
  // Every line as read, before the table takes it; a line past a limit is
  // cut to kLineKeptPastTheTable bytes.
  virtual void LineRead(std::size_t number, const std::string& line, bool is_rule) = 0;
};

// A compile run's: a limit raises its error.
class RunEndingSink final : public LoadSink {
 public:
  void LimitReached(int error, std::size_t number) override;
  void LineRead(std::size_t /*number*/, const std::string& /*line*/, bool /*is_rule*/) override {}
};

// Reads the source `file` into `table`: every line that is not empty and
// does not begin with ";" becomes the next rule. Tells `sink` of a further
// line after kMostRules rules (error 9) and of a line that does not fit in
// `store` (error 14); raises the errors of the file operations. `where`
// follows the physical line being read and is left with line 0 at the end.
void LoadLines(InputFile& file, ExceptionTable& table, TextStore& store, LoadSink& sink,
               SourcePlace& where);

// Opens the source file `source_name` and loads it as a compile run does,
// a limit raising its error. `place`, when given, follows the file as
// opened and the physical line being read. Returns which file the source
// is.
std::optional<FileIdentity> LoadSource(Files& files, const std::string& source_name,
                                       ExceptionTable& table, TextStore& store,
                                       SourcePlace* place = nullptr);

}  // namespace syllabra

#endif  // COMPILE_SOURCE_LOAD_SOURCE_H_
