#ifndef COMPILE_TESTS_SUPPORT_STORE_BUDGET_H_
#define COMPILE_TESTS_SUPPORT_STORE_BUDGET_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "base/text_store.h"
#include "support/raised_error.h"

namespace syllabra {

// The longest text that fits in what is left of `store`, and that one more
// character does not (a text of n characters takes n + 2).
inline void ExpectLongestFittingText(TextStore& store, std::size_t longest) {
  StoredText text(store, std::string(longest, 'x'));
  EXPECT_EQ(store.free(), 0u);
  EXPECT_EQ(RaisedErrorNumber([&] { text.Assign(std::string(longest + 1, 'x')); }), 14);
  EXPECT_EQ(text.value().size(), longest) << "the text that fitted stays";
}

}  // namespace syllabra

#endif  // COMPILE_TESTS_SUPPORT_STORE_BUDGET_H_
