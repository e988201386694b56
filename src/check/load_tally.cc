/*
 * Starts the account with the table's slot list already charged.
 */
#include "check/load_tally.h"

namespace syllabra {

LoadTally::LoadTally(std::size_t used, std::size_t capacity)
    : used_(used + TextStore::CostOfSlotList(ExceptionTable::kSlotCount)), capacity_(capacity) {}

}  // namespace syllabra
