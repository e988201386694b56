/*
 * Checks that a rule source is rewritten with each compilable rule in canonical form and the rest
 * of the text kept. Single rules go through with a line end added, and their canonical form goes
 * through again to show that it is stable. Whole sources then show what is left alone and how line
 * ends are treated. Rules that do not compile stay in the text, and a caller who passes a callback
 * is told of each one.
 */
#include "compiler/format_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syllabra {
namespace {

// No callback is passed, so a rule that does not compile stays as given and nothing reports it.
std::string Readable(const std::string& source) {
  return FormatSource(source, "t.exc", ListingStyle::kReadable);
}

// Given, and canonical: the worked examples and the runs of blanks.
TEST(FormatSource, WritesEachRuleInItsReadableForm) {
  struct Row {
    std::string given;
    std::string canonical;
  };
  const Row rows[] = {
      {"(A)NODE=AE", "(A)NODE=AE"},
      {"(ph)one=f   ow n", "(PH)ONE=F  OW N"},  // three blanks compile to one
      {"(A)B= AE", "(A)B=AE"},                  // a blank right after "="
      {"(A)B=EH1 L OW", "(A)B=EH 1 L OW"},
      {"(A)B=S H", "(A)B=S H"},  // two phonemes stay two
      {"(A)B=SH", "(A)B=SH"},
      {"(A)B=AE,N", "(A)B=AE , N"},
      {"(A)B=a b", "(A)B=A B"},
      {"(A)B=AE  N", "(A)B=AE  N"},   // two blanks are the blank phoneme
      {"(A)B=AE   N", "(A)B=AE  N"},  // the third goes
      {"(A)B=AE ", "(A)B=AE  "},      // a blank at the very end stays
      {"(A)B =AE", "(A)B =AE"},       // the pattern part as it stands
      {"(A)B=", "(A)B="},
      {"c", "C"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(Readable(row.given + "\r\n"), row.canonical + "\r\n");
    // Canonical text must come out unchanged, or formatting a source twice would alter it again.
    EXPECT_EQ(Readable(row.canonical + "\r\n"), row.canonical + "\r\n") << "a second pass";
  }
}

TEST(FormatSource, KeepsWhatIsNoRuleByteForByte) {
  struct Row {
    const char* name;
    std::string given;
    std::string canonical;
  };
  // The first line end seen is "\n" in the mixed row, so the later "\r\n" and the lone "\r" become
  // "\n" too, while the last rule gains none.
  const Row rows[] = {
      {"comments and empty lines", "; (ph)one=f   ow n\r\n\r\n(a)b=ae\r\n",
       "; (ph)one=f   ow n\r\n\r\n(A)B=AE\r\n"},
      {"a rule with an error", "(A)NODE=TA\r\n(a)b=ae\r\n", "(A)NODE=TA\r\n(A)B=AE\r\n"},
      {"bytes above 127", "; \xe9t\xe9\r\n(\xe9)t=ey\r\n", "; \xe9t\xe9\r\n(\xe9)T=EY\r\n"},
      {"the end mark and all after it", "(a)b=ae\r\n\x1a(x)y=zz\r\n", "(A)B=AE\r\n\x1a(x)y=zz\r\n"},
      {"mixed line ends become the first", "(a)b=ae\n(c)h=ae\r\n(d)e=ae\r(f)g=ae",
       "(A)B=AE\n(C)H=AE\n(D)E=AE\n(F)G=AE"},
      {"no line end at all", "(a)b=ae", "(A)B=AE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Readable(row.given), row.canonical);
  }
}

TEST(FormatSource, TellsOfEachRuleThatDoesNotCompileWithItsPlace) {
  std::vector<std::string> places;
  FormatSource("(A)B=AE\r\nno bracket\r\n; c\r\n(A)B=TA\r\n", "t.exc", ListingStyle::kReadable,
               [&](const RuleSyntaxError& error) {
                 places.push_back(error.place().file + ":" + std::to_string(error.place().line) +
                                  ":" + std::to_string(error.column()));
               });
  EXPECT_EQ(places, (std::vector<std::string>{"t.exc:2:1", "t.exc:4:6"}));
}

}  // namespace
}  // namespace syllabra
