/*
 * Compares the exact bytes ObjectFileBytes makes of a rule table with those expected for the
 * combinations of chain, autoload and foreign. Layout fills an ExceptionTable from plain strings
 * and passes the flags on, while Bytes spells the control bytes of the expected result.
 */
#include "output/object_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace syllabra {
namespace {

// Takes numbers because several expected bytes are zero, and a string made from a plain literal
// would end at the first of them.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

std::string Layout(const std::vector<std::string>& rules, bool chain, bool autoload,
                   bool foreign = false) {
  TextStore store;
  ExceptionTable table(store);
  for (const std::string& rule : rules) {
    // The slot at count() is the next free one: it is filled first and then kept, which moves
    // count() on for the following rule.
    table.slot(table.count()).Assign(rule);
    table.KeepNextSlot();
  }
  return ObjectFileBytes(table, {chain, autoload}, foreign);
}

TEST(ObjectFileBytes, FramesTheRulesForEachLayout) {
  const std::string rule = "(A)NODEey;";
  // A rule stands in the file followed by a carriage return, also when it is the last.
  const std::string r = rule + "\r";
  struct Case {
    const char* name;
    std::vector<std::string> rules;
    bool chain, autoload, foreign;
    std::string expected;
  };
  // Chaining drops the closing 28, 0. Autoload puts 13, 30, 1, 76, 0 in front and 1, 85, 0 at the
  // end, after the 28, 0 if there is one. Foreign matters only together with autoload, where it
  // inserts 1, 49, 56, 71, 0 after the 13, 30. With no rules the frame alone remains, which for a
  // plain chained file is nothing at all.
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

}  // namespace
}  // namespace syllabra
