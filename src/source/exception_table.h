#ifndef COMPILE_SOURCE_EXCEPTION_TABLE_H_
#define COMPILE_SOURCE_EXCEPTION_TABLE_H_

#include <cstddef>
#include <vector>

#include "base/text_store.h"
#include "text/limits.h"

namespace syllabra {

// The rules of one source, in file order: kMostRules slots, of which the
// first count() hold rules. The slot list and every text in it are charged
// to the run's TextStore.
class ExceptionTable {
 public:
  static constexpr std::size_t kSlotCount = kMostRules;

  explicit ExceptionTable(TextStore& store);
  ~ExceptionTable();
  ExceptionTable(const ExceptionTable&) = delete;
  ExceptionTable& operator=(const ExceptionTable&) = delete;

  std::size_t count() const { return count_; }
  bool full() const { return count_ == kSlotCount; }

  // Slot `index`, below kSlotCount. The slots are made as they are first asked
  // for, so that a short source touches little memory; a slot that has not
  // been asked for is never read.
  StoredText& slot(std::size_t index) {
    return index < slots_.size() ? slots_[index] : MakeSlotsUpTo(index);
  }
  const StoredText& slot(std::size_t index) const { return slots_.at(index); }

  // Keeps the text in slot count() as a rule, which stands on the physical
  // line `line` of its source; the next text goes one further.
  void KeepNextSlot(std::size_t line = 0) {
    lines_.push_back(line);
    ++count_;
  }
  // The physical source line of rule `index`, 0 when it is not known.
  std::size_t line(std::size_t index) const { return lines_.at(index); }

 private:
  StoredText& MakeSlotsUpTo(std::size_t index);

  TextStore& store_;
  std::vector<StoredText> slots_;
  // Bookkeeping of this program, not of the synthesizer: not charged. One
  // entry a rule kept, so that a short source touches little memory.
  std::vector<std::size_t> lines_;
  std::size_t count_ = 0;
};

}  // namespace syllabra

#endif  // COMPILE_SOURCE_EXCEPTION_TABLE_H_
