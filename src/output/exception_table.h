#ifndef COMPILE_OUTPUT_EXCEPTION_TABLE_H_
#define COMPILE_OUTPUT_EXCEPTION_TABLE_H_

#include <cstddef>
#include <vector>

#include "errors/text_store.h"

namespace syllabra {

// The rules of one source, in file order: slots 0 to 2000, of which the
// first count() hold rules. The slot list and every text in it are charged
// to the run's TextStore.
class ExceptionTable {
 public:
  static constexpr std::size_t kSlotCount = 2001;

  explicit ExceptionTable(TextStore& store);
  ~ExceptionTable();
  ExceptionTable(const ExceptionTable&) = delete;
  ExceptionTable& operator=(const ExceptionTable&) = delete;

  std::size_t count() const { return count_; }
  bool full() const { return count_ == kSlotCount; }

  StoredText& slot(std::size_t index) { return slots_.at(index); }
  const StoredText& slot(std::size_t index) const { return slots_.at(index); }

  // Keeps the text in slot count() as a rule, which stands on the physical
  // line `line` of its source; the next text goes one further.
  void KeepNextSlot(std::size_t line = 0) {
    lines_[count_] = line;
    ++count_;
  }
  // The physical source line of rule `index`, 0 when it is not known.
  std::size_t line(std::size_t index) const { return lines_.at(index); }

 private:
  TextStore& store_;
  std::vector<StoredText> slots_;
  // Bookkeeping of this program, not of the synthesizer: not charged.
  std::vector<std::size_t> lines_ = std::vector<std::size_t>(kSlotCount);
  std::size_t count_ = 0;
};

}  // namespace syllabra

#endif  // COMPILE_OUTPUT_EXCEPTION_TABLE_H_
