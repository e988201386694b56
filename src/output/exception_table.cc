#include "output/exception_table.h"

namespace syllabra {

ExceptionTable::ExceptionTable(TextStore& store) : store_(store) {
  store_.Take(TextStore::CostOfSlotList(kSlotCount));
  slots_.reserve(kSlotCount);
  for (std::size_t i = 0; i < kSlotCount; ++i) slots_.emplace_back(store_);
}

ExceptionTable::~ExceptionTable() { store_.Give(TextStore::CostOfSlotList(kSlotCount)); }

}  // namespace syllabra
