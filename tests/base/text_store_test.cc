/*
 * Checks how TextStore counts the room that StoredText objects take from it. A text that holds
 * anything costs its length plus two, and the charge follows the text through assignment, move and
 * destruction. A text that does not fit raises error 14 and leaves the count as it was.
 */
#include "base/text_store.h"

#include <gtest/gtest.h>

#include "errors/fatal_error.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

TEST(TextStore, ChargesLengthPlusTwoAndNothingForAnEmptyText) {
  TextStore store;
  StoredText empty(store, "");
  EXPECT_EQ(store.used(), 0u);
  StoredText text(store, "abc");
  EXPECT_EQ(store.used(), 5u);
  text.Assign("abcdef");
  EXPECT_EQ(store.used(), 8u);
  text.Assign("");
  EXPECT_EQ(store.used(), 0u);
}

TEST(TextStore, GivesRoomBackWhenATextGoes) {
  TextStore store;
  {
    StoredText text(store, std::string(100, 'x'));
    EXPECT_EQ(store.used(), 102u);
  }
  EXPECT_EQ(store.used(), 0u);
}

TEST(TextStore, ATextThatFillsTheStoreExactlyFitsAndOneMoreByteRaises14) {
  TextStore store;
  // The two extra bytes bring this to kCapacity exactly.
  StoredText full(store, std::string(TextStore::kCapacity - 2, 'x'));
  EXPECT_EQ(store.free(), 0u);
  // Empties the store, so that the next text fails by its own size: kCapacity - 1 + 2 is one byte
  // over.
  full.Assign("");
  EXPECT_EQ(
      RaisedErrorNumber([&] { StoredText t(store, std::string(TextStore::kCapacity - 1, 'x')); }),
      14);
  EXPECT_EQ(store.used(), 0u) << "a text that does not fit is not charged";
}

TEST(TextStore, AFailedReplacementKeepsTheOldText) {
  TextStore store;
  StoredText text(store, "old");
  EXPECT_EQ(RaisedErrorNumber([&] { text.Assign(std::string(TextStore::kCapacity, 'x')); }), 14);
  EXPECT_EQ(text.value(), "old");
  EXPECT_EQ(store.used(), 5u);
}

TEST(TextStore, ReplacingATextReusesItsRoom) {
  TextStore store;
  StoredText big(store, std::string(TextStore::kCapacity - 2, 'x'));
  // Only the old text's room makes the new one fit.
  big.Assign(std::string(TextStore::kCapacity - 3, 'y'));
  EXPECT_EQ(store.free(), 1u);
}

TEST(TextStore, AMovedTextIsChargedOnce) {
  TextStore store;
  StoredText first(store, "abc");
  StoredText second = std::move(first);
  EXPECT_EQ(store.used(), 5u);
  StoredText third(store, "xy");
  // Before this the store holds 5 + 4 = 9; the target's old "xy" must give its 4 back.
  third = std::move(second);
  EXPECT_EQ(store.used(), 5u);
  EXPECT_EQ(third.value(), "abc");
}

}  // namespace
}  // namespace syllabra
