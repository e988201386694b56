#include "output/exception_table.h"

#include <algorithm>

namespace syllabra {

ExceptionTable::ExceptionTable(TextStore& store) : store_(store) {
  store_.Take(TextStore::CostOfSlotList(kSlotCount));
  slots_.reserve(kSlotCount);
  lines_.reserve(kSlotCount);
}

StoredText& ExceptionTable::MakeSlotsUpTo(std::size_t index) {
  // Made a block at a time, about a page of memory, so that a long source
  // comes here once in a block's worth of rules, not once a rule.
  constexpr std::size_t kBlock = 100;
  const std::size_t wanted = std::min(kSlotCount, (index / kBlock + 1) * kBlock);
  while (slots_.size() < wanted) slots_.emplace_back(store_);
  return slots_.at(index);
}

ExceptionTable::~ExceptionTable() { store_.Give(TextStore::CostOfSlotList(kSlotCount)); }

}  // namespace syllabra
