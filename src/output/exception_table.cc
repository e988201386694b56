#include "output/exception_table.h"

namespace syllabra {

ExceptionTable::ExceptionTable(TextStore& store) : store_(store) {
  store_.Take(TextStore::CostOfSlotList(kSlotCount));
  slots_.reserve(kSlotCount);
  lines_.reserve(kSlotCount);
}

StoredText& ExceptionTable::MakeSlotsUpTo(std::size_t index) {
  while (slots_.size() <= index && slots_.size() < kSlotCount) slots_.emplace_back(store_);
  return slots_.at(index);
}

ExceptionTable::~ExceptionTable() { store_.Give(TextStore::CostOfSlotList(kSlotCount)); }

}  // namespace syllabra
