// The slot list of a run's rules takes its room in the text store before
// any text.
#include "source/exception_table.h"

#include <gtest/gtest.h>

#include "base/text_store.h"
#include "support/store_budget.h"

namespace syllabra {
namespace {

TEST(ExceptionTable, TheRuleSlotsLeave24760CharactersOfText) {
  TextStore store;
  const ExceptionTable table(store);
  ExpectLongestFittingText(store, 24760);
}

}  // namespace
}  // namespace syllabra
