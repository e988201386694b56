// Listing object files on the fake platform: the listings of the four
// layouts, the reports of damaged files, and the round trip over generated
// tables: compile, list, compile the listing, compare the bytes.
#include "driver/list_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "driver/run_program.h"
#include "errors/platform_codes.h"
#include "object/object_examples.h"
#include "platform/fake/platform.h"
#include "support/expected_output.h"

namespace syllabra {
namespace {

struct Listed {
  int status = -1;
  std::string out;
  std::string err;
};

Listed List(const std::vector<std::pair<std::string, std::string>>& files,
            std::vector<std::string> arguments) {
  FakePlatform fake;
  for (const auto& [name, bytes] : files) fake.AddFile(name, bytes);
  arguments.insert(arguments.begin(), "--list");
  fake.SetArguments(arguments);
  Listed listed;
  listed.status = RunProgram(fake);
  listed.out = fake.console_bytes();
  listed.err = fake.diagnostic_bytes();
  EXPECT_TRUE(fake.files_created().empty());
  return listed;
}

// Compiles `source` as t.exc with `options`; the object file, when written.
std::optional<std::string> Compile(const std::string& source, const std::string& command_tail,
                                   const std::string& source_name, const std::string& object) {
  FakePlatform fake(command_tail);
  fake.AddFile(source_name, source);
  if (RunProgram(fake) != 0) return std::nullopt;
  return fake.file(object);
}

// Each worked example is listed as the lister writes it, with an exact
// round trip.
TEST(ListMode, ListsTheWorkedObjectExamplesExactly) {
  for (const WorkedObject& object : WorkedObjects()) {
    SCOPED_TRACE(object.name);
    const Listed listed = List({{object.name, object.bytes}}, {object.name});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, object.listing);
    EXPECT_EQ(listed.err, "");
  }
}

TEST(ListMode, ReportsEveryDamageWithItsOffset) {
  const std::string note = "; not an exact round trip: 1 problem, shown on standard error\r\n";
  for (const DamagedObject& object : DamagedObjects()) {
    SCOPED_TRACE(object.what);
    const Listed listed = List({{"t.exs", object.bytes}}, {"t.exs"});
    EXPECT_EQ(listed.status, 1);
    const std::size_t body = listed.out.find("\r\n; not an exact");
    ASSERT_NE(body, std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.substr(body + 2), note + object.body);
    EXPECT_EQ(listed.err, "t.exs: error: offset " + std::to_string(object.problem.offset) + ": " +
                              object.problem.text + "\n");
  }
}

// The rebuild runs beside the listed file, which the object writer will not
// write over when its name is a source's.
TEST(ListMode, AnObjectNamedLikeASourceIsNoExactRoundTrip) {
  for (const std::string name : {"rules.exc", "dir/Rules.Exc"}) {
    SCOPED_TRACE(name);
    const Listed listed = List({{name, "(A)NODEey;\r" + Bytes({28, 0})}}, {name});
    const std::string base = name.substr(name.find('/') + 1);
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out, ListingHeaderOf(base, "plain", 1, false, base + ".exc " + base) +
                              "; not an exact round trip: 1 problem, shown on standard error\r\n"
                              "(A)NODE=AE\r\n");
    EXPECT_EQ(listed.err, name +
                              ": error: compiling the listing fails: Fatal error 75: Could not "
                              "create object file.\n");
  }
}

// A source given by mistake is told by its content, whatever its name; the
// other files are listed still.
TEST(ListMode, TellsASourceFileByItsContent) {
  const std::string plain = "(A)NODEey;\r" + Bytes({28, 0});
  for (const std::string& source : SourceTexts()) {
    SCOPED_TRACE(source);
    const Listed listed = List({{"a.exs", source}, {"b.exs", plain}}, {"a.exs", "b.exs"});
    EXPECT_EQ(listed.status, 1);
    EXPECT_EQ(listed.out,
              ListingHeaderOf("b.exs", "plain", 1, false, "b.exc b.exs") + "(A)NODE=AE\r\n");
    EXPECT_EQ(listed.err, "a.exs: error: this is a source file, not an object file\n");
  }
}

// And an object file is listed as one, though it holds no framing or no
// rule.
TEST(ListMode, TakesTextRecordsThatAreRulesForAnObjectFile) {
  for (const std::string& object : ObjectTexts()) {
    SCOPED_TRACE(object);
    const Listed listed = List({{"t.exs", object}}, {"t.exs"});
    EXPECT_EQ(listed.out.rfind("; t.exs: object file listed by compile --list\r\n", 0), 0U);
    EXPECT_EQ(listed.err.find("source file"), std::string::npos);
  }
}

// Every record a rule, but more of them than the text store holds: the
// listing is written, and compiling it is what fails.
TEST(ListMode, ReportsARebuildThatDoesNotFit) {
  const std::string record = "(A)e" + std::string(400, '1') + ";\r";
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += record;
  const Listed listed = List({{"big.exh", bytes}}, {"big.exh"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.out.find("\r\n(A)=1 1 1 1 1"), std::string::npos);
  EXPECT_EQ(listed.err,
            "big.exh: error: the listing does not fit in the text store: compiling it ends with "
            "error 14\n");
}

TEST(ListMode, ListsTheOtherFilesWhenOneCannotBeRead) {
  const std::string plain = "(A)NODEey;\r" + Bytes({28, 0});
  const Listed listed = List({{"a.exs", plain}, {"b.exs", plain}, {"dir/x", ""}},
                             {"a.exs", "missing.exs", "dir", "b.exs"});
  EXPECT_EQ(listed.status, 2);
  EXPECT_EQ(listed.out,
            ListingHeaderOf("a.exs", "plain", 1, false, "a.exc a.exs") + "(A)NODE=AE\r\n\r\n" +
                ListingHeaderOf("b.exs", "plain", 1, false, "b.exc b.exs") + "(A)NODE=AE\r\n");
  // In the words of every mode: the operation, the file and the host's own words.
  EXPECT_EQ(listed.err,
            "compile: error: cannot open object file 'missing.exs': File not found\n"
            "compile: error: cannot open object file 'dir': Access denied\n");
}

TEST(ListMode, ReportsAFailedReadAndGoesOn) {
  const std::string plain = "(A)NODEey;\r" + Bytes({28, 0});
  FakePlatform fake;
  fake.AddFile("a.exs", plain);
  fake.AddFile("b.exs", plain);
  fake.SetArguments({"--list", "a.exs", "b.exs"});
  fake.FailNext(Operation::kRead, kCodeInvalidHandle);
  EXPECT_EQ(RunProgram(fake), 2);
  EXPECT_EQ(fake.console_bytes(),
            ListingHeaderOf("b.exs", "plain", 1, false, "b.exc b.exs") + "(A)NODE=AE\r\n");
  EXPECT_EQ(fake.diagnostic_bytes(),
            "compile: error: cannot read object file 'a.exs': Invalid handle\n");
}

// On a terminal the listing's names and rules are shown escaped, line by
// line; redirected it keeps every byte, so that it compiles back.
TEST(ListMode, EscapesTheListingOnlyOnATerminal) {
  const std::string name = "e\x1b[5m.exs";
  const std::string object = "(Q\x1b[5M)Xey;\r" + Bytes({28, 0});
  for (const bool on_terminal : {true, false}) {
    SCOPED_TRACE(on_terminal);
    FakePlatform fake;
    fake.AddFile(name, object);
    fake.SetArguments({"--list", name});
    fake.SetOutputIsTerminal(on_terminal);
    EXPECT_EQ(RunProgram(fake), 0);
    const std::string listing =
        ListingHeaderOf(name, "plain", 1, false, "e\x1b[5m.exc " + name) + "(Q\x1b[5M)X=AE\r\n";
    EXPECT_EQ(fake.console_bytes(), on_terminal ? ListingHeaderOf("e^[[5m.exs", "plain", 1, false,
                                                                  "e^[[5m.exc e^[[5m.exs") +
                                                      "(Q^[[5M)X=AE\r\n"
                                                : listing);
  }
}

TEST(ListMode, NeedsAFileAndWritesNoBanner) {
  const Listed listed = List({}, {});
  EXPECT_EQ(listed.status, 2);
  EXPECT_EQ(listed.out, "");
  EXPECT_EQ(listed.err, "compile: error: --list needs object file names: compile --list FILE...\n");
  // Only the first argument selects the mode.
  FakePlatform fake("x.exc --list");
  RunProgram(fake);
  EXPECT_NE(fake.console_bytes().find("Invalid option"), std::string::npos);
}

TEST(ListMode, ReadsNoMoreThanItLists) {
  // A file of zeros: one record that never ends; the lister stops reading.
  const Listed listed = List({{"zeros.exs", std::string(1 << 20, '\0')}}, {"zeros.exs"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_NE(listed.out.find("; layout: plain or chained, end not read\r\n"), std::string::npos);
  EXPECT_NE(listed.out.find(";   ... 65024 bytes more\r\n"), std::string::npos);
  EXPECT_LT(listed.out.size(), 4096u);
  EXPECT_EQ(listed.err,
            "zeros.exs: error: offset 65536: the file goes on past 65536 bytes, more than any "
            "object file holds; the rest is not read\n");
}

// --- The round trip over generated sources.

class SourceGenerator {
 public:
  explicit SourceGenerator(unsigned seed) : random_(seed) {}

  std::string Table() {
    std::string source;
    const int rules = Pick(4) == 0 ? 0 : Pick(25);
    for (int i = 0; i < rules; ++i) {
      if (Pick(8) == 0) source += Pick(2) == 0 ? "; a comment\r\n" : "\r\n";
      source += Rule() + "\r\n";
    }
    return source;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A character that may stand in a pattern, other than "(", ")" and "=".
  char PatternCharacter() {
    static const std::string kPool =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 \t.,;'-#!?*";
    switch (Pick(6)) {
      case 0:
        return static_cast<char>(128 + Pick(128));  // a foreign character
      case 1:
        return static_cast<char>(std::string("\x01\x1c\x1e\x7f").at(Pick(4)));
      default:
        return kPool.at(Pick(static_cast<int>(kPool.size())));
    }
  }

  std::string PatternRun(int longest, bool equals_allowed) {
    std::string run;
    for (int n = Pick(longest + 1); n > 0; --n) {
      run += equals_allowed && Pick(6) == 0 ? '=' : PatternCharacter();
    }
    return run;
  }

  std::string Blanks(int most) { return std::string(Pick(most + 1), ' '); }

  std::string Pronunciation() {
    static const std::string kNames =
        "AAAEAHAOAWAXAYCHDHDXEHEIEREYIHIXIYJHKXNXNYOWOYPXSHTHTXUHUWWHYYZHAUEUUOEWHRRRLN";
    static const std::string kLetters = "ABDEFGHIKLMNOPRSTUVWYZ";
    static const std::string kOthers = "0123456789.,'-!#?*%$@^&+<>{}`_()\t;";
    std::string text = Blanks(3);
    bool after_single_letter = false;
    for (int n = Pick(8); n > 0; --n) {
      std::string token;
      switch (Pick(5)) {
        case 0:
        case 1: {
          const int name = Pick(static_cast<int>(kNames.size()) / 2);
          token = kNames.substr(2 * static_cast<std::size_t>(name), 2);
          break;
        }
        case 2:
          token = kLetters.substr(Pick(static_cast<int>(kLetters.size())), 1);
          break;
        case 3:
          token = kOthers.substr(Pick(static_cast<int>(kOthers.size())), 1);
          break;
        default:
          token = std::string(1, static_cast<char>(128 + Pick(128)));
          break;
      }
      const bool capital = token[0] >= 'A' && token[0] <= 'Z';
      std::string blanks = Blanks(4);
      // A single letter and a capital after it would be read as a pair.
      if (after_single_letter && capital && blanks.empty()) blanks = " ";
      text += blanks + token;
      after_single_letter = token.size() == 1 && capital;
    }
    return text + Blanks(3);
  }

  std::string Rule() {
    if (Pick(20) == 0) return Pick(2) == 0 ? "C" : "c";
    std::string rule;
    do {
      rule = PatternRun(3, true) + "(" + PatternRun(3, true) + ")" + PatternRun(3, false);
      if (Pick(4) == 0) rule += "=" + PatternRun(3, true);
      rule += "=" + Pronunciation();
    } while (rule.front() == ';');
    if (Pick(3) == 0) {
      for (char& c : rule) {
        if (c >= 'A' && c <= 'Z' && Pick(2) == 0) c = static_cast<char>(c + 32);
      }
    }
    return rule;
  }

  std::mt19937 random_;
};

// The words of the rebuild line of a listing.
std::string RebuildTail(const std::string& listing) {
  const std::string marker = "; rebuild: compile ";
  const std::size_t start = listing.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t end = listing.find("\r\n", start);
  return listing.substr(start + marker.size(), end - start - marker.size());
}

// The command tail and the object name of a run in each layout; with both
// options the object name is asked for, and no answer takes the default.
struct Command {
  std::string tail;
  std::string object;
};
Command CommandFor(const std::string& options) {
  if (options == " /C /A") return {"t.exc /C /A", "t.EXA"};
  return {"t.exc t.exs" + options, "t.exs"};
}

void ExpectRoundTrip(const std::string& source, const std::string& options,
                     const std::string& expected_form = {}) {
  const Command command = CommandFor(options);
  const std::optional<std::string> object = Compile(source, command.tail, "t.exc", command.object);
  ASSERT_TRUE(object) << source;
  const Listed listed = List({{"t.exs", *object}}, {"t.exs"});
  ASSERT_EQ(listed.status, 0) << listed.err << "\n" << source;
  EXPECT_EQ(listed.err, "");
  ASSERT_EQ(RebuildTail(listed.out), command.tail);
  EXPECT_EQ(Compile(listed.out, command.tail, "t.exc", command.object), object) << listed.out;
  if (!expected_form.empty()) {
    EXPECT_NE(listed.out.find(expected_form), std::string::npos) << listed.out;
  }
}

const char* const kLayoutOptions[] = {"", " /C", " /A", " /C /A"};

TEST(ListMode, GivesBackEveryGeneratedTableInEveryLayout) {
  SourceGenerator generator(20261224);
  for (int table = 0; table < 1000; ++table) {
    const std::string source = generator.Table();
    for (const char* options : kLayoutOptions) {
      SCOPED_TRACE(testing::Message() << "table " << table << options);
      ExpectRoundTrip(source, options);
    }
  }
}

TEST(ListMode, GivesBackEveryPhonemeNameAndBlankRun) {
  std::string source;
  const std::string names =
      "AAAEAHAOAWAXAYCHDHDXEHEIEREYIHIXIYJHKXNXNYOWOYPXSHTHTXUHUWWHYYZHAUEUUOEWHRRRLN";
  for (std::size_t i = 0; i < names.size(); i += 2) {
    const std::string name = names.substr(i, 2);
    for (int blanks = 0; blanks <= 5; ++blanks) {
      const std::string run(blanks, ' ');
      source += "(" + name + ")=" + run + name + run + "A" + run + "\r\n";
      source += "(X)" + run + "=" + run + "\r\n";
    }
  }
  for (const char* options : kLayoutOptions) {
    SCOPED_TRACE(options);
    ExpectRoundTrip(source, options);
  }
}

// A table that fills the text store when written in its shortest form is
// listed in that form, since the readable one no longer fits.
TEST(ListMode, WritesTheShortestFormWhereTheReadableOneDoesNotFit) {
  const std::string rule = "(A)=AAAEAHAOAWAXAY!#?AAAEAHAOAWAXAY!#?";
  std::string source;
  std::string fitting;
  while (Compile(source, "t.exc t.exs", "t.exc", "t.exs")) {
    fitting = source;
    source += rule + "\r\n";
  }
  ASSERT_FALSE(fitting.empty());
  for (const char* options : kLayoutOptions) {
    SCOPED_TRACE(options);
    ExpectRoundTrip(fitting, options, "\r\n(A)=AAAEAHAOAWAXAY!#?AAAEAHAOAWAXAY!#?\r\n");
  }
  // With room to spare, the readable form.
  ExpectRoundTrip(rule + "\r\n", "", "\r\n(A)=AA AE AH AO AW AX AY RR WH LN AA");
}

}  // namespace
}  // namespace syllabra
