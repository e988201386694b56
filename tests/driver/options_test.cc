/*
 * Runs the option reader over short argument lists and checks how the pass ends, which layout and
 * extension it settles on, and what it prints or raises. Each list goes through one helper that
 * builds its own store, arguments and console, so no case sees what another left behind.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_store.h"
#include "platform/memory/unattended_console.h"
#include "support/expected_output.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

struct Read {
  OptionPassEnd end = OptionPassEnd::kContinue;
  ObjectLayout layout;
  std::string_view extension;
  std::string shown;
  int raised = 0;
};

// An error raised by the pass is kept as its number, with 0 for none. The assignment inside the
// lambda is then never reached, so `end` stays kContinue: a case that expects an error has to look
// at `raised`, not at `end`.
Read ReadOf(const std::vector<std::string>& words) {
  TextStore store;
  ArgumentList arguments(store);
  for (const std::string& word : words) arguments.Add(word, false);
  ObjectOptions object;
  UnattendedConsole console;
  Read read;
  read.raised = RaisedErrorNumber([&] { read.end = ReadOptions(arguments, object, console); });
  read.layout = object.layout;
  read.extension = object.object_extension;
  read.shown = console.bytes();
  return read;
}

// The options by their first letter in either case, after "/" or "-"; the
// later layout option sets the extension; the usage text ends the pass.
TEST(ReadOptions, TakesEachOptionByItsFirstLetter) {
  struct Row {
    std::vector<std::string> words;
    bool chain;
    bool autoload;
    std::string_view extension;
  };
  // The last two rows set both modes and differ only in order: "/C" then "/A" gives .EXA, the
  // reverse gives .EXH.
  const Row rows[] = {
      {{"medical.exc"}, false, false, ".EXS"},
      {{"medical.exc", "/C"}, true, false, ".EXH"},
      {{"medical.exc", "-chain"}, true, false, ".EXH"},
      {{"medical.exc", "/a"}, false, true, ".EXA"},
      {{"medical.exc", "/C", "/A"}, true, true, ".EXA"},
      {{"medical.exc", "/A", "/C"}, true, true, ".EXH"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.words.back());
    const Read read = ReadOf(row.words);
    EXPECT_EQ(read.raised, 0);
    EXPECT_EQ(read.layout.chain_mode, row.chain);
    EXPECT_EQ(read.layout.autoload_mode, row.autoload);
    EXPECT_EQ(read.extension, row.extension);
  }
}

TEST(ReadOptions, ShowsTheUsageTextOrRaisesError127) {
  const Read help = ReadOf({"/H"});
  EXPECT_EQ(help.end, OptionPassEnd::kUsageShown);
  EXPECT_EQ(help.shown, UsageText());
  const Read gnu_help = ReadOf({"--help"});
  EXPECT_EQ(gnu_help.end, OptionPassEnd::kUsageShown);
  // Compared as a prefix, because the long help goes on after the usage text.
  EXPECT_TRUE(gnu_help.shown.starts_with(UsageText()));
  EXPECT_NE(gnu_help.shown.find("COMPILE --format"), std::string::npos)
      << "every mode of the table";
  EXPECT_EQ(ReadOf({"--version"}).end, OptionPassEnd::kVersionShown);
  EXPECT_EQ(ReadOf({"medical.exc", "/X"}).raised, 127);
}

}  // namespace
}  // namespace syllabra
