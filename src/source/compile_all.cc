#include "source/compile_all.h"

#include <algorithm>

#include "errors/fatal_error.h"
#include "text/line_end.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

constexpr std::size_t kProgressField = 7;

// Rewrites `line` as the progress figure, in the room it already has.
void SetProgressLine(int percent, std::string& line) {
  const std::string digits = std::to_string(percent);  // short: no allocation
  line.assign(kProgressField - std::min(digits.size(), kProgressField), ' ');
  line += digits;
  line += "% complete.";
}

// The compile step of CompileRule, here where CompileAll's loop can take
// it in.
void CompileSlot(StoredText& slot, std::string& buffer, CompileContext& context, TextStore& store) {
  const TextCharge working_copy(store, TextStore::CostOfText(slot.value().size()));
  slot.AssignCopy(CompileExceptionInto(slot.value(), buffer, context, store));
}

std::optional<SyntaxFault> CompileSlotOrFault(StoredText& slot, std::string& buffer,
                                              CompileContext& context, TextStore& store) {
  const TextCharge working_copy(store, TextStore::CostOfText(slot.value().size()));
  const RuleCompiled outcome = CompileExceptionOrFault(slot.value(), buffer, context, store);
  if (!outcome.fault) slot.AssignCopy(outcome.compiled);
  return outcome.fault;
}

}  // namespace

void CompileRule(ExceptionTable& table, std::size_t index, std::string& buffer,
                 CompileContext& context, TextStore& store) {
  CompileSlot(table.slot(index), buffer, context, store);
}

std::optional<SyntaxFault> CompileRuleOrFault(ExceptionTable& table, std::size_t index,
                                              std::string& buffer, CompileContext& context,
                                              TextStore& store) {
  return CompileSlotOrFault(table.slot(index), buffer, context, store);
}

std::string ProgressLine(int percent) {
  std::string line;
  SetProgressLine(percent, line);
  return line;
}

int CompileAll(ExceptionTable& table, const CompileReportNames& names, CompileContext& context,
               TextStore& store, Console& console) {
  std::string heading(kLineEnd);
  heading += "Compiling ";
  heading += console.Echoed(UpperCased(names.source_name));
  heading += "...";
  heading += kLineEnd;
  console.Write(heading);

  // The store holds fewer than kTextStoreBytes of compiled text, so the total
  // can never pass the 16-bit range that the synthesizer's figure has.
  int ram_total = 0;
  const std::size_t rule_count = table.count();
  // One working text and one progress line for the whole run, so that a
  // rule costs no allocation once they have grown.
  std::string buffer;
  std::string progress;
  // The percentage of rules done, (i + 1) * 100 / rule_count, kept by
  // counting: percent * rule_count + remainder is always (i + 1) * 100.
  int percent = 0;
  std::size_t remainder = 0;
  for (std::size_t i = 0; i < rule_count; ++i) {
    context.current_exception_index = static_cast<int>(i);
    context.place.line = table.line(i);
    StoredText& slot = table.slot(i);
    try {
      CompileSlot(slot, buffer, context, store);
    } catch (const FatalError&) {
      // Every rule was loaded, so the store ran out for the table as a
      // whole: it is too large where it ends, at its last rule.
      context.place.line = table.line(rule_count - 1);
      throw;
    }
    ram_total += RamCost(slot.value().size());

    remainder += 100;
    const int before = percent;
    for (; remainder >= rule_count; remainder -= rule_count) ++percent;
    if (percent != before || i == 0) SetProgressLine(percent, progress);
    console.CursorToLineStart();
    console.Write(progress);  // one write, so a terminal shows it whole
  }

  context.place.line = 0;

  std::string report(kLineEnd);
  report += "    Total RAM used: ";
  report += std::to_string(ram_total);
  report += " bytes.";
  report += kLineEnd;
  if (context.foreign_characters && names.autoload_mode) {
    report += "    Foreign character support enabled.";
    report += kLineEnd;
  }
  report += "    Writing object file to ";
  report += console.Echoed(UpperCased(names.object_name));
  report += ".";
  report += kLineEnd;
  console.Write(report);
  return ram_total;
}

}  // namespace syllabra
