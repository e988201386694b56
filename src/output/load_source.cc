#include "output/load_source.h"

#include "compiler/rule_grammar.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "output/source_line_reader.h"

namespace syllabra {

std::optional<FileIdentity> LoadSource(Files& files, const std::string& source_name,
                                       ExceptionTable& table, TextStore& store,
                                       SourcePlace* place) {
  const auto file = files.OpenForReading(source_name);
  const std::optional<FileIdentity> identity = file->identity();
  SourcePlace unused;
  SourcePlace& where = place == nullptr ? unused : *place;
  where.file = file->name().empty() ? source_name : file->name();
  std::size_t line_number = 0;
  SourceLineReader reader(*file);
  std::string line;
  while (!reader.AtEnd()) {
    where.line = ++line_number;
    if (table.full()) RaiseError(kExceptionLimitExceeded);
    // A comment or empty line left in the next slot gives its room back to
    // the line that replaces it.
    StoredText& slot = table.slot(table.count());
    if (!slot.empty()) slot.Assign({});
    reader.ReadLine(line, store.LongestFittingText());
    const bool is_rule = IsRuleLine(line);
    // Room for the one character a compiled rule may add, so that compiling
    // it in place allocates nothing.
    if (is_rule && line.capacity() == line.size()) line.reserve(line.size() + 1);
    slot.Assign(std::move(line));
    if (is_rule) table.KeepNextSlot(line_number);
  }
  where.line = 0;
  file->Close();
  return identity;
}

}  // namespace syllabra
