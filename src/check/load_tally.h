#ifndef COMPILE_CHECK_LOAD_TALLY_H_
#define COMPILE_CHECK_LOAD_TALLY_H_

#include <cstddef>
#include <optional>

#include "base/text_store.h"
#include "errors/error_numbers.h"
#include "source/exception_table.h"

namespace syllabra {

// The text store's account of a load, kept as figures rather than texts:
// what the loader charges for each line, and the line where the table or
// the store closes it. A compile run's load charges exactly this; the
// check reads on past the close, as the run would not.
class LoadTally {
 public:
  // `used` bytes of a store of `capacity` are in use before the table's
  // slot list is made; the caller has made sure that the list fits.
  LoadTally(std::size_t used, std::size_t capacity);

  // Raises error 14, as the run's table would, where `store` has no room
  // left for the table's slot list.
  static void RequireRoomForTheTable(TextStore& store) {
    const TextCharge slot_list(store, TextStore::CostOfSlotList(ExceptionTable::kSlotCount));
  }

  // The next line read, `length` bytes long before any cut, and whether
  // it is a rule. Gives the error the load closes with at this line, if
  // it does.
  std::optional<int> Line(std::size_t length, bool is_rule) {
    if (!open_) return std::nullopt;
    if (rules_ == ExceptionTable::kSlotCount) return Close(kExceptionLimitExceeded);
    used_ -= left_in_next_slot_;
    left_in_next_slot_ = 0;
    const std::size_t cost = TextStore::CostOfText(length);
    if (cost > capacity_ - used_) return Close(kOutOfTextStore);
    used_ += cost;
    if (is_rule) {
      ++rules_;
    } else {
      left_in_next_slot_ = cost;
    }
    return std::nullopt;
  }

  bool open() const { return open_; }
  std::size_t used() const { return used_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::optional<int> Close(int error) {
    open_ = false;
    return error;
  }

  std::size_t used_;
  std::size_t capacity_;
  std::size_t rules_ = 0;
  // A comment or empty line is left in the next slot until the line after
  // it replaces it, and charged meanwhile.
  std::size_t left_in_next_slot_ = 0;
  bool open_ = true;
};

}  // namespace syllabra

#endif  // COMPILE_CHECK_LOAD_TALLY_H_
