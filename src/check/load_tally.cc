#include "check/load_tally.h"

#include "base/text_store.h"
#include "errors/error_numbers.h"
#include "source/exception_table.h"

namespace syllabra {

LoadTally::LoadTally(std::size_t used, std::size_t capacity)
    : used_(used + TextStore::CostOfSlotList(ExceptionTable::kSlotCount)), capacity_(capacity) {}

std::optional<int> LoadTally::Line(std::size_t length, bool is_rule) {
  if (!open_) return std::nullopt;
  if (rules_ == ExceptionTable::kSlotCount) {
    open_ = false;
    return kExceptionLimitExceeded;
  }
  used_ -= left_in_next_slot_;
  left_in_next_slot_ = 0;
  const std::size_t cost = TextStore::CostOfText(length);
  if (cost > capacity_ - used_ && length > 0) {
    open_ = false;
    return kOutOfTextStore;
  }
  used_ += cost;
  if (is_rule) {
    ++rules_;
  } else {
    left_in_next_slot_ = cost;
  }
  return std::nullopt;
}

}  // namespace syllabra
