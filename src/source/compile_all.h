#ifndef COMPILE_SOURCE_COMPILE_ALL_H_
#define COMPILE_SOURCE_COMPILE_ALL_H_

#include <cstddef>
#include <optional>
#include <string>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "platform/console.h"
#include "source/exception_table.h"

namespace syllabra {

// What the compile report shows besides the rules.
struct CompileReportNames {
  const std::string& source_name;
  const std::string& object_name;
  bool autoload_mode = false;
};

// The memory a compiled rule of `compiled_length` bytes takes in the
// synthesizer, as "Total RAM used" adds it up: its text less the two bytes
// that the separator mark and the terminator stand for; the untranslated
// "C;" counts whole.
inline int RamCost(std::size_t compiled_length) {
  const int length = static_cast<int>(compiled_length);
  return length > 2 ? length - 2 : length;
}

// The progress figure: the percentage right-aligned in 7 characters and
// "% complete.", 18 characters in all.
std::string ProgressLine(int percent);

// Compiles rule `index` of `table` in place, as a run compiles each rule:
// through `buffer`, its working copy charged to `store` meanwhile. Raises
// RuleSyntaxError for a malformed rule and error 14 when the store runs
// out; the rule stays as it was then.
void CompileRule(ExceptionTable& table, std::size_t index, std::string& buffer,
                 CompileContext& context, TextStore& store);

// The same, telling a malformed rule by its fault rather than raising it,
// for the check, which goes on. Raises error 14 as CompileRule.
std::optional<SyntaxFault> CompileRuleOrFault(ExceptionTable& table, std::size_t index,
                                              std::string& buffer, CompileContext& context,
                                              TextStore& store);

// Compiles every rule of `table` in place, in table order, rewriting the
// progress line after each, then reports the memory the compiled rules take
// and the object file about to be written. Returns that memory, the figure
// of "Total RAM used". Raises RuleSyntaxError for a malformed rule and
// error 14 when the store runs out.
int CompileAll(ExceptionTable& table, const CompileReportNames& names, CompileContext& context,
               TextStore& store, Console& console);

}  // namespace syllabra

#endif  // COMPILE_SOURCE_COMPILE_ALL_H_
