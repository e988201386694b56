/*
 * Checks that ListRule turns a compiled rule back into source, in a readable and a shortest style.
 * The first test walks the table of worked rules and compiles both listed lines again, so that
 * lister and compiler must agree on every record in it. The second hands over records that cannot
 * be listed and expects a problem and its position in place of a source line.
 */
#include "compiler/list_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/compile_exception.h"
#include "compiler/worked_rules.h"

namespace syllabra {
namespace {

// CompileException rewrites its argument in place, so the rule is taken by value and the changed
// copy returned. A rule that is rejected throws out of here and fails the calling test.
std::string Compiled(std::string rule) {
  TextStore store;
  CompileContext context;
  CompileException(rule, context, store);
  return rule;
}

// The worked examples of the rule syntax, from the compiled side: the
// readable and the shortest line, each of which compiles back to the rule,
// and whether the rule turns on foreign characters.
TEST(ListRule, WritesTheWorkedExamplesBack) {
  for (const WorkedRule& row : kWorkedRules) {
    if (row.compiled.empty()) continue;  // no record
    SCOPED_TRACE(row.given);
    const std::string compiled(row.compiled);
    // Stops the whole test on a mismatch, since the checks below take this text as the true
    // record.
    ASSERT_EQ(Compiled(std::string(row.given)), compiled);
    const ListedRule readable = ListRule(compiled, ListingStyle::kReadable);
    EXPECT_EQ(readable.source, row.readable) << readable.problem;
    EXPECT_EQ(readable.foreign_characters, row.foreign);
    const ListedRule shortest = ListRule(compiled, ListingStyle::kShortest);
    EXPECT_EQ(shortest.source, row.shortest) << shortest.problem;
    EXPECT_EQ(Compiled(std::string(row.readable)), compiled);
    EXPECT_EQ(Compiled(std::string(row.shortest)), compiled);
    // Blanks that separate nothing are dropped: "F OW N" can be listed as "F OWN", one byte
    // shorter.
    EXPECT_LE(row.shortest.size(), row.given.size());
  }
}

TEST(ListRule, NamesWhatNoSourceCanGiveBack) {
  struct Case {
    std::string compiled;
    // A byte offset from 0 into the compiled text: in "(A)Bef;" the separator "e" is at 4 and the
    // faulty "f" at 5. A missing ";" is placed at the last byte, and a problem of the record as a
    // whole at 0.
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
    // The fault lies in the record, so both styles must refuse it with the same words and
    // position.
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
