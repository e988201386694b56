/*
 * Checks the mapping from platform codes to error numbers against a table of pairs.
 */
#include "errors/platform_codes.h"

#include <gtest/gtest.h>

#include <utility>

namespace syllabra {
namespace {

TEST(ErrorNumberForPlatformCode, MapsTheDosCodesAndPassesOthersOn) {
  // Code 2 becomes 53, while 61, 72, 0, 22 and -1 come back unchanged.
  const std::pair<int, int> cases[] = {{1, 54},  {2, 53},  {3, 76},  {4, 67}, {5, 75},  {6, 52},
                                       {15, 68}, {61, 61}, {72, 72}, {0, 0},  {22, 22}, {-1, -1}};
  for (const auto& [code, number] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ErrorNumberForPlatformCode(code), number);
  }
}

}  // namespace
}  // namespace syllabra
