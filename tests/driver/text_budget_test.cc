// The text store's budget as a run meets it: the two slot lists that every
// run makes (2001 rule slots and 4 argument slots) take their room before
// any text, and a text that does not fit beside them raises 14.
#include <gtest/gtest.h>

#include <string>

#include "base/text_store.h"
#include "driver/command_line.h"
#include "output/exception_table.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

// The longest text that fits in what is left, and that one more character
// does not (a text of n characters takes n + 2).
void ExpectLongestFittingText(TextStore& store, std::size_t longest) {
  StoredText text(store, std::string(longest, 'x'));
  EXPECT_EQ(store.free(), 0u);
  EXPECT_EQ(RaisedErrorNumber([&] { text.Assign(std::string(longest + 1, 'x')); }), 14);
  EXPECT_EQ(text.value().size(), longest) << "the text that fitted stays";
}

TEST(TextBudget, TheRuleSlotsLeave24760CharactersOfText) {
  TextStore store;
  const ExceptionTable table(store);
  ExpectLongestFittingText(store, 24760);
}

TEST(TextBudget, TheArgumentSlotsLeave32748CharactersOfText) {
  TextStore store;
  const ArgumentList arguments(store);
  ExpectLongestFittingText(store, 32748);
}

TEST(TextBudget, ARunsTwoSlotListsLeave24742CharactersAndGiveTheirRoomBack) {
  TextStore store;
  {
    const ArgumentList arguments(store);
    const ExceptionTable table(store);
    ExpectLongestFittingText(store, 24742);
    // Split in two, the same room holds two characters fewer: each text
    // costs two bytes more than its length.
    StoredText first(store, std::string(12369, 'x'));
    StoredText second(store, std::string(12369, 'x'));
    EXPECT_EQ(RaisedErrorNumber([&] { StoredText third(store, "x"); }), 14);
  }
  ExpectLongestFittingText(store, 32766);
}

}  // namespace
}  // namespace syllabra
