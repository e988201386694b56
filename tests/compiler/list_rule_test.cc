#include "compiler/list_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/compile_exception.h"

namespace syllabra {
namespace {

std::string Compiled(std::string rule) {
  TextStore store;
  CompileContext context;
  CompileException(rule, context, store);
  return rule;
}

// The worked examples of the rule syntax, from the compiled side: the
// readable and the shortest line, each of which compiles back to the rule.
TEST(ListRule, WritesTheWorkedExamplesBack) {
  struct Case {
    std::string given;  // as a user may have written it
    std::string compiled;
    std::string readable;
    std::string shortest;
  };
  const Case cases[] = {
      {"(A)NODE=AE", "(A)NODEey;", "(A)NODE=AE", "(A)NODE=AE"},
      {"(a)node=ae", "(A)NODEey;", "(A)NODE=AE", "(A)NODE=AE"},
      {"(PH)ONE=F OW N", "(PH)ONEeFhN;", "(PH)ONE=F OW N", "(PH)ONE=F OWN"},
      {"(A)B=EH1 L OW", "(A)Beq1Lh;", "(A)B=EH 1 L OW", "(A)B=EH1L OW"},
      {"(A)B=SH", "(A)Bed;", "(A)B=SH", "(A)B=SH"},
      {"(A)B=S H", "(A)BeSH;", "(A)B=S H", "(A)B=S H"},
      {"(A)B=C=AE", "(A)B=Cey;", "(A)B=C=AE", "(A)B=C=AE"},
      {"X=(A)=AE", "X=(A)ey;", "X=(A)=AE", "X=(A)=AE"},
      {"(A)B=", "(A)Be;", "(A)B=", "(A)B="},
      {"()=", "()e;", "()=", "()="},
      {"C", "C;", "C", "C"},
      {"c", "C;", "C", "C"},
      {"(A)B=AA  AE", "(A)Bez y;", "(A)B=AA  AE", "(A)B=AA  AE"},
      {"(A)B=AA   AE", "(A)Bez y;", "(A)B=AA  AE", "(A)B=AA  AE"},
      {"(A)B=AA    AE", "(A)Bez  y;", "(A)B=AA    AE", "(A)B=AA    AE"},
      {"(A)B=AE ", "(A)Bey ;", "(A)B=AE  ", "(A)B=AE "},
      {"(A)B=AE    ", "(A)Bey  ;", "(A)B=AE    ", "(A)B=AE   "},
      {"(A)B= AE", "(A)Bey;", "(A)B=AE", "(A)B=AE"},
      {"(A)B=  AE", "(A)Be y;", "(A)B=  AE", "(A)B=  AE"},
      {"(A)B =AE", "(A)B ey;", "(A)B =AE", "(A)B =AE"},
      {"(A)B=  ", "(A)Be ;", "(A)B=  ", "(A)B= "},
      // Punctuation codes are names when readable, themselves when short.
      {"(A)B=RR WH LN", "(A)Be!#?;", "(A)B=RR WH LN", "(A)B=!#?"},
      {"(A)B=!#?", "(A)Be!#?;", "(A)B=RR WH LN", "(A)B=!#?"},
      // Single letters never fuse; digits, tabs, brackets pass through.
      {"(A)B=A B AA B", "(A)BeABzB;", "(A)B=A B AA B", "(A)B=A B AAB"},
      {"(A)B=T1A\t(.)", "(A)BeT1A\t(.);", "(A)B=T 1 A \t ( . )", "(A)B=T1A\t(.)"},
      // Bytes above 127, a ";" and a tab in the pattern, upper-cased.
      {"\t(\xe9;)x=\xe9", "\t(\xe9;)Xe\xe9;", "\t(\xe9;)X=\xe9", "\t(\xe9;)X=\xe9"},
      // A blank that begins the pattern; an "e" inside the pattern part
      // before the separator is upper-cased.
      {" (e)=ee=AX", " (E)=EEeu;", " (E)=EE=AX", " (E)=EE=AX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(Compiled(c.given), c.compiled);
    const ListedRule readable = ListRule(c.compiled, ListingStyle::kReadable);
    EXPECT_EQ(readable.source, c.readable) << readable.problem;
    const ListedRule shortest = ListRule(c.compiled, ListingStyle::kShortest);
    EXPECT_EQ(shortest.source, c.shortest) << shortest.problem;
    EXPECT_EQ(Compiled(c.readable), c.compiled);
    EXPECT_EQ(Compiled(c.shortest), c.compiled);
    EXPECT_LE(c.shortest.size(), c.given.size());
  }
}

TEST(ListRule, TellsWhereForeignCharactersAreTurnedOn) {
  const std::pair<std::string, bool> cases[] = {
      {"(\xe9)ey;", true},
      {"\xe9(A)ey;", true},
      {"(A)ey\xe9;", false},  // in the pronunciation
      {"(A)=\xe9"
       "ey;",
       false},  // after the first "=" that follows ")"
      {"(A)\xe9=Xey;", true},
      {"C;", false},
  };
  for (const auto& [compiled, foreign] : cases) {
    SCOPED_TRACE(compiled);
    const ListedRule listed = ListRule(compiled, ListingStyle::kReadable);
    ASSERT_TRUE(listed.source) << listed.problem;
    EXPECT_EQ(listed.foreign_characters, foreign);
  }
}

TEST(ListRule, NamesWhatNoSourceCanGiveBack) {
  struct Case {
    std::string compiled;
    std::size_t position;
    std::string problem;
  };
  const Case cases[] = {
      {"(A)Bef;", 5, "byte 102 ('f') is no phoneme code"},
      {"(A)Bee;", 5, "byte 101 ('e') is no phoneme code"},
      {"(A)BezC;", 6, "byte 67 ('C') cannot stand alone, only as part of a phoneme name"},
      {"(A)BeX;", 5, "byte 88 ('X') cannot stand alone, only as part of a phoneme name"},
      {"(A)Bey", 5, "record without the \";\" terminator"},
      {"(A)By;", 0, "record without the separator mark \"e\""},
      {"(a)Bey;", 1, "byte 97 ('a') in the pattern is lower case"},
      {"A)Bey;", 1, "a \")\" without its \"(\" in the pattern"},
      {"(A)(B)ey;", 3, "a second \"(\" in the pattern"},
      {"(A))ey;", 3, "a \")\" without its \"(\" in the pattern"},
      {"ABey;", 2, "the pattern lacks a \"(\" and a \")\" before the separator"},
      {"(ABey;", 3, "the pattern lacks a \"(\" and a \")\" before the separator"},
      {"Ce;", 1, "the pattern lacks a \"(\" and a \")\" before the separator"},
      {";(A)ey;", 0, "the rule begins with \";\", which makes a source line a comment"},
      {"(A)Be=;", 5, "an \"=\" cannot stand in a pronunciation"},
      {"(A)Be\n;", 5, "byte 10 cannot stand in a source line"},
      {"(A\x1a)ey;", 2, "byte 26 cannot stand in a source line"},
      {"", 0, "an empty record"},
      {"(A)e" + std::string(11000, '1') + ";", 0,
       "the rule is longer than the text store can hold while it is compiled"},
      {";", 0, "record without the separator mark \"e\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compiled);
    for (const ListingStyle style : {ListingStyle::kReadable, ListingStyle::kShortest}) {
      const ListedRule listed = ListRule(c.compiled, style);
      EXPECT_FALSE(listed.source);
      EXPECT_EQ(listed.problem, c.problem);
      EXPECT_EQ(listed.problem_position, c.position);
    }
  }
}

}  // namespace
}  // namespace syllabra
