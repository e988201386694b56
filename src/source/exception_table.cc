#include "source/exception_table.h"

#include <algorithm>

namespace syllabra {

ExceptionTable::ExceptionTable(TextStore& store) : store_(store) {
  store_.Take(TextStore::CostOfSlotList(kSlotCount));
  slots_.reserve(kSlotCount);
  lines_.reserve(kSlotCount);
}

StoredText& ExceptionTable::MakeSlotsUpTo(std::size_t index) {
  // Made in blocks as large as the slots made so far, so that a long source
  // comes here a few times, not once a rule, and a short one still makes
  // only a few slots more than it uses.
  constexpr std::size_t kFirstBlock = 16;
  const std::size_t wanted = std::min(
      kSlotCount, std::max(index + 1, slots_.size() + std::max(kFirstBlock, slots_.size())));
  while (slots_.size() < wanted) slots_.emplace_back(store_);
  return slots_.at(index);
}

ExceptionTable::~ExceptionTable() { store_.Give(TextStore::CostOfSlotList(kSlotCount)); }

}  // namespace syllabra
