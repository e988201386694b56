#include "source/load_source.h"

#include "compiler/rule_grammar.h"
#include "errors/error_numbers.h"
#include "errors/fatal_error.h"
#include "source/source_line_reader.h"

namespace syllabra {
namespace {

// One load: the table takes lines until a limit closes it.
class Load final : public LineOverflow {
 public:
  explicit Load(LoadSink& sink) : sink_(sink) {}

  bool open() const { return open_; }
  void Close(int error, std::size_t number) {
    open_ = false;
    sink_.LimitReached(error, number);
  }
  void set_line(std::size_t number) { number_ = number; }

  // The line being read outgrows the store.
  std::size_t Overflowed(std::size_t kept) override {
    if (!open_) return kept;
    Close(kOutOfTextStore, number_);
    return kLineKeptPastTheTable;
  }

 private:
  LoadSink& sink_;
  bool open_ = true;
  std::size_t number_ = 0;
};

}  // namespace

void RunEndingSink::LimitReached(int error, std::size_t /*number*/) { RaiseError(error); }

void LoadLines(InputFile& file, ExceptionTable& table, TextStore& store, LoadSink& sink,
               SourcePlace& where) {
  Load load(sink);
  std::size_t line_number = 0;
  SourceLineReader reader(file);
  std::string line;
  while (!reader.AtEnd()) {
    where.line = ++line_number;
    load.set_line(line_number);
    if (load.open() && table.full()) load.Close(kExceptionLimitExceeded, line_number);
    StoredText* slot = nullptr;
    if (load.open()) {
      // A comment or empty line left in the next slot gives its room back
      // to the line that replaces it.
      slot = &table.slot(table.count());
      if (!slot->empty()) slot->Assign({});
    }
    reader.ReadLine(line, load.open() ? store.LongestFittingText() : kLineKeptPastTheTable, load);
    const bool is_rule = IsRuleLine(line);
    sink.LineRead(line_number, line, is_rule);
    if (slot == nullptr || !load.open()) continue;
    // Room for the one character a compiled rule may add, so that compiling
    // it in place allocates nothing.
    if (is_rule && line.capacity() == line.size()) line.reserve(line.size() + 1);
    slot->Assign(std::move(line));
    if (is_rule) table.KeepNextSlot(line_number);
  }
  where.line = 0;
}

std::optional<FileIdentity> LoadSource(Files& files, const std::string& source_name,
                                       ExceptionTable& table, TextStore& store,
                                       SourcePlace* place) {
  const auto file = files.OpenForReading(source_name);
  const std::optional<FileIdentity> identity = file->identity();
  SourcePlace unused;
  SourcePlace& where = place == nullptr ? unused : *place;
  where.file = file->name().empty() ? source_name : file->name();
  RunEndingSink sink;
  LoadLines(*file, table, store, sink, where);
  file->Close();
  return identity;
}

}  // namespace syllabra
