#include "text/utf8.h"

#include <gtest/gtest.h>

namespace syllabra {
namespace {

TEST(Utf8, ReadsAndWritesCodePoints) {
  EXPECT_EQ(DecodeUtf8("a\xc3\xa9\xf0\x9f\x98\x80"), U"a\u00e9\U0001F600");
  // Invalid bytes, overlong forms and surrogates are each one U+FFFD.
  EXPECT_EQ(DecodeUtf8("\xff\xc0\xaf\xed\xa0\x80"), U"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd");
  EXPECT_EQ(EncodeUtf8(U"a\u00e9\U0001F600"), "a\xc3\xa9\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace syllabra
