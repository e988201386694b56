#include "compiler/phoneme_table.h"

#include <gtest/gtest.h>

#include <set>

namespace syllabra {
namespace {

TEST(PhonemeTable, IsFortyEntriesOfNameAndCode) {
  ASSERT_EQ(kPhonemeTable.size(), 120u);
  EXPECT_EQ(kPhonemeTable.substr(0, 9), "AAzAEyAHx");
  EXPECT_EQ(kPhonemeTable.substr(114), "LN?   ");
  std::set<std::string_view> names;
  std::set<char> codes;
  for (std::size_t entry = 0; entry < 120; entry += 3) {
    names.insert(kPhonemeTable.substr(entry, 2));
    const char code = kPhonemeTable[entry + 2];
    codes.insert(code);
    // A code is never the separator mark and never a capital, so a compiled
    // rule holds exactly one "e" and no pair is translated twice.
    EXPECT_NE(code, 'e');
    EXPECT_FALSE(code >= 'A' && code <= 'Z') << code;
    EXPECT_GE(code, 32);
    EXPECT_LE(code, 123);
  }
  EXPECT_EQ(names.size(), 40u);
  EXPECT_EQ(codes.size(), 40u);
}

TEST(LookupPhoneme, FindsNamesAndOnlyNames) {
  const std::pair<std::string_view, std::optional<char>> cases[] = {
      {"AA", 'z'},
      {"AE", 'y'},
      {"LN", '?'},
      {"PX", '`'},
      {"TX", '_'},
      {"DX", '<'},
      {"IX", '{'},
      {"RR", '!'},
      {"  ", ' '},
      {"TA", std::nullopt},
      {"XA", std::nullopt},
      {"CA", std::nullopt},
      {"QU", std::nullopt},
      {"aa", std::nullopt},  // case-sensitive: the compiler upper-cases first
      // A code and the next name's first letter are never read as a name.
      {"zA", std::nullopt},
      {"yA", std::nullopt},
      {"A", std::nullopt},
      {"AAA", std::nullopt},
  };
  for (const auto& [pair, code] : cases) {
    SCOPED_TRACE(pair);
    EXPECT_EQ(LookupPhoneme(pair), code);
  }
}

TEST(PhonemeName, IsTheWayBackOfEveryEntryAndOfNothingElse) {
  for (std::size_t entry = 0; entry < kPhonemeTable.size(); entry += 3) {
    const std::string_view name = kPhonemeTable.substr(entry, 2);
    SCOPED_TRACE(name);
    EXPECT_EQ(PhonemeName(*LookupPhoneme(name)), name);
  }
  // The first letter of a name is never taken for a code.
  for (const char c : std::string_view("AZefCE0=")) {
    SCOPED_TRACE(c);
    EXPECT_EQ(PhonemeName(c), std::nullopt);
  }
}

}  // namespace
}  // namespace syllabra
