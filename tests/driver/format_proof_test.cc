#include "driver/format_proof.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/format_source.h"
#include "driver/exit_status.h"
#include "driver/memory_run.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

// `count` rules, rule i written "(A)B<i>=" and then `pronunciation`, a
// comment line after every `comment_every` rules (none for 0).
std::string Rules(int count, const std::string& pronunciation, int comment_every = 0) {
  std::string source;
  for (int i = 0; i < count; ++i) {
    if (comment_every > 0 && i % comment_every == 0)
      source += "; group " + std::to_string(i) + "\r\n";
    source += "(a)b" + std::to_string(i) + "=" + pronunciation + "\r\n";
  }
  return source;
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A run as the user types it: `compile NAME.exc NAME.exs OPTIONS`.
MemoryRun RunAs(const std::string& name, const std::vector<std::string>& options,
                const std::string& source) {
  std::vector<std::string> arguments = {name + ".exc", name + ".exs"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return RunInMemory(arguments, name + ".exc", source);
}

// The longest name with which `source` still compiles in every layout (an
// option takes its room too), found by halving.
std::string LongestCompilingName(const std::string& source) {
  std::size_t fits = 1;
  std::size_t fails = 16384;
  while (fails - fits > 1) {
    const std::size_t middle = (fits + fails) / 2;
    (RunAs(std::string(middle, 'x'), {"/C"}, source).status == kExitSuccess ? fits : fails) =
        middle;
  }
  return std::string(fits, 'x');
}

const std::vector<std::vector<std::string>> kLayouts = {{}, {"/C"}, {"/A"}};

// Near the end of the store the readable form of these sources no longer
// fits where the source does: a proof run under names longer than the
// user's could not see it. Each formatted text compiles to the source's
// bytes under every name with which the source compiles, up to the
// longest.
TEST(FormatProof, ANearlyFullSourceCompilesAfterFormattingUnderEveryNameItCompilesWith) {
  struct Row {
    const char* name;
    std::string source;
  };
  const Row rows[] = {
      {"written without blanks", Rules(330, Repeated("ae", 30))},
      {"with one blank", Rules(330, Repeated("ae", 15) + " " + Repeated("ae", 15))},
      {"with comments", Rules(320, Repeated("ae", 30), 7)},
      {"half readable", Rules(110, Repeated("AE ", 29) + "AE") + Rules(170, Repeated("ow", 30))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FormatOutcome outcome = FormatWithProof(row.source, "s.exc");
    ASSERT_EQ(outcome.proof_failure, std::nullopt);
    EXPECT_NE(outcome.text, row.source) << "the rules are upper-cased";
    EXPECT_EQ(FormatWithProof(outcome.text, "s.exc").text, outcome.text);
    const std::string longest = LongestCompilingName(row.source);
    // The readable form itself would fail here: what the proof guards.
    EXPECT_NE(RunAs(longest, {}, FormatSource(row.source, "s.exc", ListingStyle::kReadable)).status,
              kExitSuccess);
    for (const std::vector<std::string>& options : kLayouts) {
      for (const std::string& name : {std::string("s"), std::string("medical"), longest}) {
        SCOPED_TRACE(name.size());
        const MemoryRun before = RunAs(name, options, row.source);
        const MemoryRun after = RunAs(name, options, outcome.text);
        ASSERT_EQ(before.status, kExitSuccess);
        EXPECT_EQ(after.status, kExitSuccess);
        EXPECT_EQ(after.object, before.object);
        EXPECT_EQ(after.report, before.report);
      }
    }
  }
}

// A source that does not compile fails the same way after formatting under
// every name, whether its rules are short of the store or past it; one
// whose rules alone are past the store fails so again, or compiles.
TEST(FormatProof, ASourceThatFailsFailsTheSameWayOrCompiles) {
  struct Row {
    const char* name;
    std::string source;
    bool may_compile;  // whether the formatted text may compile where the source ran out
  };
  const std::string bad = "(a)b=ta\r\n";
  const Row rows[] = {
      {"a syntax error in a nearly full source",
       Rules(160, Repeated("ae", 30)) + bad + Rules(160, Repeated("ow", 30)), false},
      {"a syntax error in a source past the store",
       Rules(200, Repeated("ae", 30)) + bad + Rules(200, Repeated("ow", 30)), false},
      {"a line after the 2001st rule", Repeated("(a)b=ae\r\n", 2002), false},
      {"rules past the store in any form", Rules(400, Repeated("ae", 30)), false},
      {"rules past the store that the formatted text brings back",
       Rules(348, " " + Repeated("ae", 30)), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FormatOutcome outcome = FormatWithProof(row.source, "s.exc");
    ASSERT_EQ(outcome.proof_failure, std::nullopt);
    EXPECT_EQ(FormatWithProof(outcome.text, "s.exc").text, outcome.text);
    bool compiled_where_the_source_ran_out = false;
    for (const std::string& name : {std::string("s"), std::string("medical"), std::string(300, 'x'),
                                    std::string(3000, 'x')}) {
      SCOPED_TRACE(name.size());
      const MemoryRun before = RunAs(name, {}, row.source);
      const MemoryRun after = RunAs(name, {}, outcome.text);
      if (before.status == kExitSuccess || after.status != kExitSuccess) {
        EXPECT_EQ(after.status, before.status);
        EXPECT_EQ(after.report, before.report);
      } else {
        EXPECT_TRUE(row.may_compile) << before.report;
        compiled_where_the_source_ran_out = true;
      }
    }
    EXPECT_EQ(compiled_where_the_source_ran_out, row.may_compile);
  }
}

// Each rule takes the readable form up to the length it is written in, the
// shortest form past it; formatting the result again changes nothing.
TEST(FormatProof, EachRuleIsReadableUpToItsWrittenLength) {
  struct Row {
    const char* source;
    const char* formatted;
    std::size_t notes;
  };
  const Row rows[] = {
      {"(ph)one=f ow n\r\n", "(PH)ONE=F OW N\r\n", 0},    // as long as written: readable
      {"(ph)one=f own\r\n", "(PH)ONE=F OWN\r\n", 1},      // one longer: the shortest form
      {"(ph)one=f  ow n\r\n", "(PH)ONE=F  OW N\r\n", 0},  // two blanks stand for a blank
      {"(a)b=ae\r\n(ph)one=f own\r\n", "(A)B=AE\r\n(PH)ONE=F OWN\r\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    const FormatOutcome outcome = FormatWithProof(row.source, "t.exc");
    EXPECT_EQ(outcome.proof_failure, std::nullopt);
    EXPECT_EQ(outcome.text, row.formatted);
    EXPECT_EQ(outcome.notes.size(), row.notes);
    EXPECT_EQ(FormatWithProof(outcome.text, "t.exc").text, outcome.text);
    FakePlatform fake;
    fake.SetArguments({"--format", "--check", "t.exc"});
    fake.AddFile("t.exc", outcome.text);
    EXPECT_EQ(RunProgram(fake), kFormatDone) << fake.console_bytes() << fake.diagnostic_bytes();
  }
}

// The formatter says when the source runs out of the store under the name
// it was given and the formatted text does not.
TEST(FormatProof, SaysWhenTheFormattedTextCompilesWhereTheSourceRanOut) {
  const std::string source = Rules(348, " " + Repeated("ae", 30));
  ASSERT_NE(RunInMemory({"s.exc"}, "s.exc", source).status, kExitSuccess);
  const FormatOutcome outcome = FormatWithProof(source, "s.exc");
  ASSERT_EQ(outcome.proof_failure, std::nullopt);
  ASSERT_EQ(RunInMemory({"s.exc"}, "s.exc", outcome.text).status, kExitSuccess);
  ASSERT_EQ(outcome.notes.size(), 2U) << "the rules' shortest form, and what it brings";
  EXPECT_EQ(outcome.notes.back(),
            "compiled as 's.exc', the source runs out of the synthesizer's text store (error "
            "14); the formatted text needs less of it, and compiles");
}

TEST(FormatProof, RefusesATextThatCompilesOtherwiseOrNeedsMoreOfTheStore) {
  const std::string original = "(A)B=AE\r\n(C)D=OW\r\n";
  EXPECT_EQ(FormatProofFailure(original, original), std::nullopt);
  EXPECT_EQ(FormatProofFailure(original, "(A)B=AE\r\n(C)D=OW N\r\n"), "rule 2 compiles otherwise");
  EXPECT_EQ(FormatProofFailure(original, "(A)B=AE\r\n"), "the number of rules changed");
  EXPECT_EQ(FormatProofFailure(original, "(A)B=AE\r\n(C)D= OW\r\n"),
            "a run in the plain layout needs more of the text store at once (8111 bytes against "
            "8108)");
  // The same rules, each compiling alike, but a line after the 2001st ends
  // the whole run with error 9: only the whole run tells.
  std::string many;
  for (int i = 0; i < 2001; ++i) many += "(A)B=AE\r\n";
  EXPECT_EQ(FormatProofFailure(many, many + ";\r\n"),
            "a whole run in the plain layout ends otherwise");
  // A source that does not compile may not need less of the store either:
  // where the source runs out, the other would reach its syntax error.
  EXPECT_EQ(FormatProofFailure("(A)B= AE\r\n(A)B=TA\r\n", "(A)B=AE\r\n(A)B=TA\r\n"),
            "a run in the plain layout that runs out of the text store with the source would end "
            "otherwise");
}

// A byte order mark stays: its bytes are part of the first rule, so that
// the proof refuses a text without it.
TEST(FormatProof, KeepsAByteOrderMark) {
  const std::string marked = "\xEF\xBB\xBF(a)b=ae\r\n";
  EXPECT_EQ(FormatProofFailure(marked, "(A)B=AE\r\n"), "rule 1 compiles otherwise");
  FakePlatform fake;
  fake.SetArguments({"--format", "src.exc"});
  fake.AddFile("src.exc", marked);
  EXPECT_EQ(RunProgram(fake), 0);
  EXPECT_EQ(fake.file("src.exc"), "\xEF\xBB\xBF(A)B=AE\r\n");
}

}  // namespace
}  // namespace syllabra
