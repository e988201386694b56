#include "compiler/phoneme_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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

// The 40 entries as the synthesizer's documentation lists them, written out
// here by hand rather than taken from the program's table, so that a
// swapped or mistyped code there fails this test.
constexpr std::pair<std::string_view, char> kDocumentedPhonemes[] = {
    {"AA", 'z'}, {"AE", 'y'}, {"AH", 'x'}, {"AO", 'w'}, {"AW", 'v'}, {"AX", 'u'}, {"AY", 't'},
    {"CH", 's'}, {"DH", 'r'}, {"DX", '<'}, {"EH", 'q'}, {"EI", 'p'}, {"ER", 'o'}, {"EY", 'n'},
    {"IH", 'm'}, {"IX", '{'}, {"IY", 'l'}, {"JH", 'k'}, {"KX", '>'}, {"NX", 'j'}, {"NY", 'i'},
    {"OW", 'h'}, {"OY", 'g'}, {"PX", '`'}, {"SH", 'd'}, {"TH", 'c'}, {"TX", '_'}, {"UH", 'b'},
    {"UW", 'a'}, {"WH", '#'}, {"YY", '$'}, {"ZH", '%'}, {"AU", '@'}, {"EU", '^'}, {"UO", '&'},
    {"EW", '*'}, {"HR", '+'}, {"RR", '!'}, {"LN", '?'}, {"  ", ' '},
};

TEST(LookupPhoneme, GivesTheDocumentedCodeOfEveryNameAndNothingForAnyOtherPair) {
  std::map<std::string, char> documented;
  for (const auto& [name, code] : kDocumentedPhonemes) documented.emplace(name, code);
  ASSERT_EQ(documented.size(), 40u);
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      const auto found = documented.find(pair);
      const std::optional<char> expected =
          found == documented.end() ? std::nullopt : std::optional<char>(found->second);
      ASSERT_EQ(LookupPhoneme(pair), expected) << "pair " << first << " " << second;
    }
  }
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
