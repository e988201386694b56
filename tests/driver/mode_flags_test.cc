/*
 * Checks how ReadModeFlags turns a mode's arguments into a ModeFlags or, for a wrong flag, into no
 * value and a message on the console. The tests hand their words to ReadOf, which puts a mode name
 * before them, reads them against a list of accepted flags on a fresh fake platform and returns
 * the result beside the diagnostics. Tables of rows then compare files, values and switches on
 * success, and the message on failure. The files here are only names with argument numbers; none
 * is put on the platform.
 */
#include "driver/mode_flags.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/platform.h"

namespace syllabra {
namespace {

// --help is not in the list, yet SwitchesAndChoices passes it under this list and has it accepted:
// it needs no place among the accepted flags.
constexpr std::array<std::string_view, 9> kEveryFlag = {
    "-w",     "-W", "--fix", "--diagnostics-format", "--check", "--diff", "-U", "--stdin-filename",
    "--stdio"};

// When the reading fails, flags is empty and diagnostics holds the reason.
struct Read {
  std::optional<ModeFlags> flags;
  std::string diagnostics;
};

Read ReadOf(std::vector<std::string> words,
            std::span<const std::string_view> accepted = kEveryFlag) {
  // The mode's name becomes argument 1, so the first word of a row is argument 2: {"a.exc",
  // "--stdin-filename=x.exc", "-"} gives the files a.exc@2 and -@4.
  words.insert(words.begin(), "--mode");
  FakePlatform fake;
  Read read;
  read.flags = ReadModeFlags(words, "--mode", accepted, fake.console());
  read.diagnostics = fake.diagnostic_bytes();
  return read;
}

std::vector<std::string> Names(const ModeFlags& flags) {
  std::vector<std::string> names;
  for (const FileArgument& file : flags.files) {
    names.push_back(file.name + "@" + std::to_string(file.number));
  }
  return names;
}

// Where the flags stand, and the two ways of giving a value: the files and
// the flags' fields come out the same.
TEST(ReadModeFlags, FlagsAnywhereBeforeTheDoubleDashWithTheirValuesEitherWay) {
  struct Row {
    std::vector<std::string> words;
    std::vector<std::string> files;  // each with the number of its argument
    std::string stdin_name;
    std::size_t context;
  };
  // A value given as its own word is used up and is no file, even when it is "-": after
  // "--stdin-filename", "-" the file b is argument 4. A number too large for size_t becomes its
  // maximum instead of an error. The first "--" ends the flags and is left out, so that -U5 and a
  // second "--" after it are files; an empty word is a file too.
  const Row rows[] = {
      {{"a.exc", "--stdin-filename=x.exc", "-"}, {"a.exc@2", "-@4"}, "x.exc", 3},
      {{"a.exc", "--stdin-filename", "x.exc", "-"}, {"a.exc@2", "-@5"}, "x.exc", 3},
      {{"--stdin-filename", "-", "b"}, {"b@4"}, "-", 3},
      {{"-U5", "a", "-U", "7"}, {"a@3"}, "<stdin>", 7},
      {{"-U", "0", "a"}, {"a@4"}, "<stdin>", 0},
      {{"-U99999999999999999999999", "a"},
       {"a@3"},
       "<stdin>",
       std::numeric_limits<std::size_t>::max()},
      {{"a", "--", "-U5", "--", "-"}, {"a@2", "-U5@4", "--@5", "-@6"}, "<stdin>", 3},
      {{"", "-", "b"}, {"@2", "-@3", "b@4"}, "<stdin>", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const Read read = ReadOf(row.words);
    // The flags are dereferenced below, so a row that cannot be read ends the test here and shows
    // its message.
    ASSERT_TRUE(read.flags) << read.diagnostics;
    EXPECT_EQ(read.diagnostics, "");
    EXPECT_EQ(Names(*read.flags), row.files);
    EXPECT_EQ(read.flags->stdin_name, row.stdin_name);
    EXPECT_EQ(read.flags->context, row.context);
  }
}

TEST(ReadModeFlags, SwitchesAndChoices) {
  const Read read =
      ReadOf({"--fix", "a", "--diagnostics-format", "json", "--check", "--diff", "--help"});
  ASSERT_TRUE(read.flags) << read.diagnostics;
  EXPECT_TRUE(read.flags->fix);
  EXPECT_TRUE(read.flags->check);
  EXPECT_TRUE(read.flags->diff);
  EXPECT_TRUE(read.flags->help);
  EXPECT_EQ(read.flags->diagnostics_format, DiagnosticsFormat::kJson);
  EXPECT_EQ(ReadOf({"--diagnostics-format=sarif"}).flags->diagnostics_format,
            DiagnosticsFormat::kSarif);
  // Of a flag given twice the last value holds: text replaces json.
  EXPECT_EQ(
      ReadOf({"--diagnostics-format=json", "--diagnostics-format=text"}).flags->diagnostics_format,
      DiagnosticsFormat::kText);
}

// The warnings are switched in the order given.
TEST(ReadModeFlags, WarningsInTheOrderGiven) {
  struct Row {
    std::vector<std::string> words;
    std::array<bool, 4> on;  // duplicate, conflicting, byte order mark, ambiguous case
  };
  // All four start switched on. -w clears them all, and a -W after it brings one kind back; in the
  // other order -w undoes the -W. A "no-" before the kind switches it off, and the kind may be
  // attached or be the next word.
  const Row rows[] = {
      {{}, {true, true, true, true}},
      {{"-w"}, {false, false, false, false}},
      {{"-w", "-Wconflicting-rule"}, {false, true, false, false}},
      {{"-Wconflicting-rule", "-w"}, {false, false, false, false}},
      {{"-Wno-duplicate-rule", "a", "-W", "no-ambiguous-case"}, {false, true, true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const Read read = ReadOf(row.words);
    ASSERT_TRUE(read.flags) << read.diagnostics;
    EXPECT_EQ(read.flags->warnings.on, row.on);
  }
}

TEST(ReadModeFlags, WrongFlagsAreToldAndReadNoFurther) {
  // A narrower list than kEveryFlag, so that --fix, a known flag elsewhere, must be refused as
  // unknown here.
  constexpr std::array<std::string_view, 2> kFormatFlags = {"--check", "-U"};
  struct Row {
    std::vector<std::string> words;
    std::string message;
  };
  const std::string unknown =
      "' for --mode; the flags are --check, -U N and --help, and -- before a file whose name "
      "begins with \"-\"\n";
  // Flags match whole, so --checks is not taken for --check. In -U-1 the value is the attached
  // "-1", which is refused because a number of lines has no sign.
  const Row rows[] = {
      {{"a", "--fix"}, "compile: error: unknown flag '--fix" + unknown},
      {{"--checks"}, "compile: error: unknown flag '--checks" + unknown},
      {{"-x"}, "compile: error: unknown flag '-x" + unknown},
      {{"--check=yes"}, "compile: error: '--check' takes no value\n"},
      {{"a", "-U"}, "compile: error: '-U' needs a value, N\n"},
      {{"-U", "x"}, "compile: error: -U takes a number of lines, not 'x'\n"},
      {{"-U-1"}, "compile: error: -U takes a number of lines, not '-1'\n"},
      {{"-U", ""}, "compile: error: -U takes a number of lines, not ''\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.words));
    const Read read = ReadOf(row.words, kFormatFlags);
    EXPECT_FALSE(read.flags);
    EXPECT_EQ(read.diagnostics, row.message);
  }
  EXPECT_EQ(ReadOf({"--diagnostics-format=xml"}).diagnostics,
            "compile: error: unknown diagnostics format 'xml'; the formats are text, json and "
            "sarif\n");
  EXPECT_EQ(ReadOf({"-Wduplicates"}).diagnostics,
            "compile: error: unknown kind of warning 'duplicates' in '-Wduplicates'; the kinds "
            "are duplicate-rule, conflicting-rule, byte-order-mark and ambiguous-case\n");
  // Unlike -W and -U, -w takes nothing attached, so -wx is unknown as a whole.
  EXPECT_TRUE(ReadOf({"-wx"}).diagnostics.starts_with("compile: error: unknown flag '-wx'"));
}

}  // namespace
}  // namespace syllabra
