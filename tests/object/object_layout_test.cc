/*
 * Tests the writer and the reader of object files against each other and against fixed bytes. The
 * writer's output is first compared with literal framing for the combinations of chain, autoload
 * and foreign. The same writer then feeds ReadObjectBytes, which must recover the layout and the
 * rules. Damaged and cut-off inputs are written by hand, since the writer does not produce them,
 * and are checked for the offset and text of each problem.
 */
#include "object/object_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/expected_output.h"

namespace syllabra {
namespace {

// Fills a fresh table with the rules as given, without compiling them, so a test can store bytes
// that no source rule would yield.
std::string Layout(const std::vector<std::string>& rules, bool chain, bool autoload,
                   bool foreign = false) {
  TextStore store;
  ExceptionTable table(store);
  for (const std::string& rule : rules) {
    // The slot at count() is the one after the kept rules. KeepNextSlot then makes it count, so
    // the next rule goes to a new slot instead of overwriting this one.
    table.slot(table.count()).Assign(rule);
    table.KeepNextSlot();
  }
  return ObjectFileBytes(table, {chain, autoload}, foreign);
}

TEST(ObjectFileBytes, FramesTheRulesForEachLayout) {
  const std::string rule = "(A)NODEey;";
  const std::string r = rule + "\r";
  struct Case {
    const char* name;
    std::vector<std::string> rules;
    bool chain, autoload, foreign;
    std::string expected;
  };
  // Chain drops the end mark 28, 0, and autoload adds the load and unload commands round the
  // rules. The foreign flag shows only together with autoload, as 49, 56, 71 ("18G"); the plain
  // and chained foreign rows equal those without it. The last row gives its string a length
  // because the zero byte would otherwise end it.
  const Case cases[] = {
      {"plain", {rule}, false, false, false, r + Bytes({28, 0})},
      {"chained", {rule}, true, false, false, r},
      {"autoload",
       {rule},
       false,
       true,
       false,
       Bytes({13, 30, 1, 76, 0}) + r + Bytes({28, 0, 1, 85, 0})},
      {"autoload foreign",
       {rule},
       false,
       true,
       true,
       Bytes({13, 30, 1, 49, 56, 71, 0, 1, 76, 0}) + r + Bytes({28, 0, 1, 85, 0})},
      {"chained autoload",
       {rule},
       true,
       true,
       false,
       Bytes({13, 30, 1, 76, 0}) + r + Bytes({1, 85, 0})},
      {"chained autoload foreign",
       {rule},
       true,
       true,
       true,
       Bytes({13, 30, 1, 49, 56, 71, 0, 1, 76, 0}) + r + Bytes({1, 85, 0})},
      {"plain foreign", {rule}, false, false, true, r + Bytes({28, 0})},
      {"chained foreign", {rule}, true, false, true, r},
      {"two rules",
       {rule, "(PH)ONEeFhN;"},
       false,
       false,
       false,
       r + "(PH)ONEeFhN;\r" + Bytes({28, 0})},
      {"plain empty", {}, false, false, false, Bytes({28, 0})},
      {"chained empty", {}, true, false, false, ""},
      {"autoload empty", {}, false, true, false, Bytes({13, 30, 1, 76, 0, 28, 0, 1, 85, 0})},
      {"chained autoload empty", {}, true, true, false, Bytes({13, 30, 1, 76, 0, 1, 85, 0})},
      {"single C", {"C;"}, false, false, false, Bytes({67, 59, 13, 28, 0})},
      {"bytes unchanged",
       {std::string("\xff\0\n;", 4)},
       true,
       false,
       false,
       std::string("\xff\0\n;\r", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Layout(c.rules, c.chain, c.autoload, c.foreign), c.expected);
  }
}

// Every record is a rule to the reader here, but one that holds "no".
bool AnyRule(std::string_view record) { return record.find("no") == std::string_view::npos; }

// Besides collecting the bytes, this expects every record to have its closing CR, so input that
// stops inside a record needs its own test.
std::vector<std::string> Records(const ObjectContents& contents) {
  std::vector<std::string> records;
  for (const ObjectRecord& record : contents.records) {
    records.emplace_back(record.bytes);
    EXPECT_TRUE(record.ended);
  }
  return records;
}

// What the writer writes reads back to its layout and rules, also where a
// rule begins with the bytes of the framing's end.
TEST(ReadObjectBytes, ReadsBackWhatTheWriterWrites) {
  const std::string end_mark = Bytes({28, 0});
  const std::string unload = Bytes({1, 85, 0});
  // A rule may itself start with 28, 0 or 1, 85, 0. In a plain file, 28, 0, "(A)ey;" and a CR must
  // read as a record, and only the 28, 0 after the last CR as the end mark. The literal "\x01"
  // "18G" is split because a hex escape would swallow the digits 1 and 8.
  const std::vector<std::vector<std::string>> tables = {
      {},
      {"(A)NODEey;"},
      {"C;", "(PH)ONEeFhN;"},
      {end_mark + "(A)ey;", "x"},
      {unload + "(A)ey;", end_mark + unload + "(A)ey;"},
      {"\x01L",
       "\x01"
       "18G"},
      {std::string("\0", 1), "\x1e"},
  };
  for (const auto& rules : tables) {
    for (const bool chain : {false, true}) {
      for (const bool autoload : {false, true}) {
        for (const bool foreign : {false, true}) {
          SCOPED_TRACE(testing::Message() << rules.size() << " rules, chain " << chain
                                          << ", autoload " << autoload << ", foreign " << foreign);
          const std::string bytes = Layout(rules, chain, autoload, foreign);
          const ObjectContents contents = ReadObjectBytes(bytes, true, AnyRule);
          EXPECT_EQ(contents.layout.chain_mode, chain);
          EXPECT_EQ(contents.layout.autoload_mode, autoload);
          // The writer leaves out the 18G record without autoload, so the foreign flag cannot be
          // read back from those files.
          EXPECT_EQ(contents.foreign_record, autoload && foreign);
          EXPECT_EQ(Records(contents), rules);
          EXPECT_TRUE(contents.problems.empty());
          EXPECT_TRUE(contents.trailing.empty());
        }
      }
    }
  }
}

// Damage must not hide the rest: the layout, the intact records and the trailing bytes are still
// expected beside the problem.
TEST(ReadObjectBytes, FindsWhereTheFramingIsDamaged) {
  struct Case {
    const char* name;
    std::string bytes;
    bool chain, autoload;
    std::vector<std::string> records;
    std::vector<std::pair<std::size_t, std::string>> problems;
    std::string trailing;
  };
  // Offsets count from the start of the file. In the first row "R1" and its CR take 3 bytes and
  // the end mark 2, so the junk starts at 5; with the load framing of 5 bytes and the unload
  // command of 3, the stray "x" stands at 13. In the second row "no" makes AnyRule refuse the
  // record, so 28, 0 stays the end mark and even the later R2 counts as trailing.
  const Case cases[] = {
      {"bytes after the end mark",
       "R1\r" + Bytes({28, 0}) + "junk",
       false,
       false,
       {"R1"},
       {{5, "bytes after the end mark"}},
       "junk"},
      {"an end mark that begins a record which is no rule",
       "R1\r" + Bytes({28, 0}) + "no\rR2\r",
       false,
       false,
       {"R1"},
       {{5, "bytes after the end mark"}},
       "no\rR2\r"},
      {"bytes after the unload command",
       Bytes({13, 30, 1, 76, 0}) + "R1\r" + Bytes({28, 0, 1, 85, 0}) + "x",
       false,
       true,
       {"R1"},
       {{13, "bytes after the unload command"}},
       "x"},
      {"no unload command",
       Bytes({13, 30, 1, 76, 0}) + "R1\r" + Bytes({28, 0}),
       false,
       true,
       {"R1"},
       {{10, "the unload command (1, \"U\", 0) is missing"}},
       ""},
      {"no load command",
       Bytes({13, 30}) + "R1\r" + Bytes({1, 85, 0}),
       true,
       true,
       {"R1"},
       {{2, "the load command (1, \"L\", 0) does not follow the autoload header"}},
       ""},
      {"an autoload header alone",
       Bytes({13, 30}),
       true,
       true,
       {},
       {{2, "the load command (1, \"L\", 0) does not follow the autoload header"},
        {2, "the file ends without the unload command (1, \"U\", 0)"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjectContents contents = ReadObjectBytes(c.bytes, true, AnyRule);
    EXPECT_EQ(contents.layout.chain_mode, c.chain);
    EXPECT_EQ(contents.layout.autoload_mode, c.autoload);
    EXPECT_EQ(Records(contents), c.records);
    // Copied into pairs so that one comparison covers number, order, offset and text; the last row
    // expects two problems at the same offset.
    std::vector<std::pair<std::size_t, std::string>> problems;
    for (const ObjectProblem& problem : contents.problems) {
      problems.emplace_back(problem.offset, problem.text);
    }
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(contents.trailing, c.trailing);
  }
}

// The second argument says whether the bytes reach the end of the file.
TEST(ReadObjectBytes, TakesARecordThatRunsOutAsUnended) {
  const ObjectContents whole = ReadObjectBytes("R1\rR2", true, AnyRule);
  EXPECT_TRUE(whole.layout.chain_mode);
  // Stops the test here if the count is wrong, as the lines below index the second record.
  ASSERT_EQ(whole.records.size(), 2u);
  EXPECT_EQ(whole.records[1].offset, 3u);
  EXPECT_EQ(whole.records[1].bytes, "R2");
  EXPECT_FALSE(whole.records[1].ended);
  // Without the end of the file, a final end mark is no end mark.
  const ObjectContents start = ReadObjectBytes("R1\r" + Bytes({28, 0}), false, AnyRule);
  // More bytes could still follow 28, 0 and make it the start of a rule, so it is kept as a
  // second, unended record.
  EXPECT_FALSE(start.end_seen);
  ASSERT_EQ(start.records.size(), 2u);
  EXPECT_FALSE(start.records[1].ended);
}

}  // namespace
}  // namespace syllabra
