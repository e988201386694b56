// File-mode runs on the fake platform: the names and prompts, the whole
// report, and the layout the options choose. A platform that fails under
// the run is in the fault sweep (fault_injection_test.cc).
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/run_helpers.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

// The fakes hold this source unless a test brings its own text. The expected report and
// kPlainObject are for the same medical rules, so source and expectations have to change together.
const std::string kRules = MedicalSource();
const std::string kPlainObject = PlainObject(MedicalRules());

// One run and what it must settle on. The test joins prompts and the medical report into the whole
// output expected after the banner, so a prompt too many or too few fails the row.
struct NamesCase {
  std::string tail;
  std::string keyboard;
  // A run that settles on another source name does not find this file and cannot end with status
  // 0. Rows such as "medical" at the prompt with medical.exc here also rely on the search ignoring
  // case.
  std::string source_file;  // where the fake holds the source
  std::string prompts;      // what is printed before the compile report
  std::string compiling;    // the name the report shows
  // The name keeps its case when it comes from the command line and is upper-cased when typed:
  // "medical out /A" creates out.EXA, while the answer "out" creates OUT.EXS, though a folder
  // typed before it keeps its case.
  std::string created;      // the object file created
  PathSyntax syntax = kPosixPathSyntax;
};

// The first word of the command line is the source name even when it looks like an option, and it
// still acts as one: "/C medical" reads /C.EXC and creates medical.EXH. An option in second place
// leaves the object name open, so the prompt appears. With both options the last one picks the
// default extension: "/C /A" offers MEDICAL.EXA.
TEST(FileMode, SettlesTheNamesFromArgumentsAndPrompts) {
  const std::string src = "Source file [.EXC]: ";
  // The base name of an object ends at the first dot of the last path component. For POSIX
  // "c:\sub.dir\medical" is a single component, which already holds a dot: the source gets no
  // extension and the default object is c:\sub.EXS. With the Windows syntax the last component is
  // medical, so the source becomes medical.EXC and the object medical.EXS, both in c:\sub.dir.
  const NamesCase cases[] = {
      {"", "medical\n\n", "medical.exc", src + "\r\nObject file [MEDICAL.EXS]: \r\n", "MEDICAL.EXC",
       "MEDICAL.EXS"},
      {"", "medical.src\nout\n", "medical.src", src + "\r\nObject file [MEDICAL.EXS]: \r\n",
       "MEDICAL.SRC", "OUT.EXS"},
      {"medical", "\n", "medical.exc", "Object file [medical.EXS]: \r\n", "MEDICAL.EXC",
       "medical.EXS"},
      {"medical", "out.bin\n", "medical.exc", "Object file [medical.EXS]: \r\n", "MEDICAL.EXC",
       "OUT.BIN"},
      // An answer of blanks is not empty.
      {"medical", "  \n", "medical.exc", "Object file [medical.EXS]: \r\n", "MEDICAL.EXC",
       "  .EXS"},
      {"", std::string(200, 'm') + "\nout\n", std::string(200, 'M') + ".EXC",
       src + "\r\nObject file [" + std::string(200, 'M') + ".EXS]: \r\n",
       std::string(200, 'M') + ".EXC", "OUT.EXS"},
      {"medical /C", "\n", "medical.exc", "Object file [medical.EXH]: \r\n", "MEDICAL.EXC",
       "medical.EXH"},
      {"medical out /A", "", "medical.exc", "", "MEDICAL.EXC", "out.EXA"},
      {"medical.src out.obj", "", "medical.src", "", "MEDICAL.SRC", "out.obj"},
      {"MEDICAL -A", "x\n", "MEDICAL.EXC", "Object file [MEDICAL.EXA]: \r\n", "MEDICAL.EXC",
       "X.EXA"},
      {"MEDICAL /C /A", "\n", "MEDICAL.EXC", "Object file [MEDICAL.EXA]: \r\n", "MEDICAL.EXC",
       "MEDICAL.EXA"},
      {"MEDICAL OUT /Chain", "", "MEDICAL.EXC", "", "MEDICAL.EXC", "OUT.EXH"},
      {"/C medical", "", "/C.EXC", "", "/C.EXC", "medical.EXH"},
      {"/home/me/medical.exc", "\n", "/home/me/medical.exc",
       "Object file [/home/me/medical.EXS]: \r\n", "/HOME/ME/MEDICAL.EXC", "/home/me/medical.EXS"},
      {"medical /home/me/out", "", "medical.exc", "", "MEDICAL.EXC", "/home/me/out.EXS"},
      // The dot search, the default extension and the end of the base name
      // look at the last path component alone.
      {"./medical.exc", "\n", "./medical.exc", "Object file [./medical.EXS]: \r\n", "./MEDICAL.EXC",
       "./medical.EXS"},
      {"../medical.exc", "\n", "../medical.exc", "Object file [../medical.EXS]: \r\n",
       "../MEDICAL.EXC", "../medical.EXS"},
      {"dict.v2/medical", "\n", "dict.v2/medical.EXC", "Object file [dict.v2/medical.EXS]: \r\n",
       "DICT.V2/MEDICAL.EXC", "dict.v2/medical.EXS"},
      {"", "dict.v2/medical\ndict.v2/out\n", "dict.v2/medical.exc",
       "Source file [.EXC]: \r\nObject file [DICT.V2/MEDICAL.EXS]: \r\n", "DICT.V2/MEDICAL.EXC",
       "dict.v2/OUT.EXS"},
      {"medical dict.v2/out", "", "medical.exc", "", "MEDICAL.EXC", "dict.v2/out.EXS"},
      {"dict.v2/.medical", "\n", "dict.v2/.medical", "Object file [dict.v2/.EXS]: \r\n",
       "DICT.V2/.MEDICAL", "dict.v2/.EXS"},
      // A backslash is a character of a POSIX name like any other.
      {"..\\medical.exc out", "", "..\\medical.exc", "", "..\\MEDICAL.EXC", "out.EXS"},
      {"..\\medical.exc", "\n", "..\\medical.exc", "Object file [.EXS]: \r\n", "..\\MEDICAL.EXC",
       ".EXS"},
      {"c:\\sub.dir\\medical out", "", "c:\\sub.dir\\medical", "", "C:\\SUB.DIR\\MEDICAL",
       "out.EXS"},
      {"c:\\sub.dir\\medical", "\n", "c:\\sub.dir\\medical", "Object file [c:\\sub.EXS]: \r\n",
       "C:\\SUB.DIR\\MEDICAL", "c:\\sub.EXS"},
      // On Windows a backslash ends a folder's name as a slash does.
      {"..\\medical.exc", "\n", "..\\medical.exc", "Object file [..\\medical.EXS]: \r\n",
       "..\\MEDICAL.EXC", "..\\medical.EXS", kWindowsPathSyntax},
      {"c:\\sub.dir\\medical", "\n", "c:\\sub.dir\\medical.EXC",
       "Object file [c:\\sub.dir\\medical.EXS]: \r\n", "C:\\SUB.DIR\\MEDICAL.EXC",
       "c:\\sub.dir\\medical.EXS", kWindowsPathSyntax},
      {"c:medical out", "", "c:medical.EXC", "", "C:MEDICAL.EXC", "out.EXS", kWindowsPathSyntax},
      {"sub.dir/medical", "\n", "sub.dir/medical.EXC", "Object file [sub.dir/medical.EXS]: \r\n",
       "SUB.DIR/MEDICAL.EXC", "sub.dir/medical.EXS", kWindowsPathSyntax},
  };
  for (const NamesCase& c : cases) {
    // Rows have no names, so the trace gives the index, found as the distance of c from the start
    // of the array. This needs the loop to run by reference, not over copies.
    SCOPED_TRACE(testing::Message()
                 << "row " << &c - cases << ": " << c.tail << " / " << c.keyboard);
    FakePlatform fake(c.tail);
    fake.SetPathSyntax(c.syntax);
    fake.AddFile(c.source_file, kRules);
    // Some rows read their source from these folders and others create the object there. Both are
    // set up for each row, which spares the table a column for them.
    fake.AddDirectory("/home/me");
    fake.AddDirectory("dict.v2");
    fake.QueueKeyboardInput(c.keyboard);
    EXPECT_EQ(RunProgram(fake), 0);
    // The report shows the object name upper-cased even where the file on disk keeps lower case,
    // hence the conversion here and the unchanged name in the check of created files.
    EXPECT_EQ(AfterBanner(fake), c.prompts + MedicalReport(c.compiling, UpperCased(c.created)));
    EXPECT_EQ(fake.files_created(), std::vector<std::string>{c.created});
  }
}

// The two lengths lie on either side of what the text store of 32,768 bytes can hold: an answer of
// 3,000 characters must come through uncut, one of 40,000 must end the run.
TEST(FileMode, TakesAnAnswerWholeAndEndsWithError14WhenItCannotBeStored) {
  const std::string long_name(3000, 'o');
  FakePlatform fake("medical");
  fake.AddFile("medical.exc", kRules);
  fake.QueueKeyboardLine(long_name);
  EXPECT_EQ(RunProgram(fake), 0);
  // The typed name has no dot, so it is upper-cased and gets the default extension. The full
  // length is compared, so a name cut short anywhere would fail.
  const std::string object = UpperCased(long_name) + ".EXS";
  EXPECT_EQ(AfterBanner(fake),
            "Object file [medical.EXS]: \r\n" + MedicalReport("MEDICAL.EXC", object));
  EXPECT_EQ(fake.files_created(), std::vector<std::string>{object});

  // The tail decides which prompt receives the long answer: with no tail it is the source prompt,
  // with "medical" the object prompt.
  for (const std::string tail : {"", "medical"}) {
    SCOPED_TRACE(tail);
    FakePlatform too_long(tail);
    too_long.AddFile("medical.exc", kRules);
    too_long.QueueKeyboardLine(std::string(40000, 'o'));
    EXPECT_EQ(RunProgram(too_long), 2);
    const std::string prompt =
        tail.empty() ? "Source file [.EXC]: " : "Object file [medical.EXS]: ";
    // Unlike after an answer that was taken, no line end is expected between the prompt and the
    // report, because the run fails while it takes the answer.
    EXPECT_EQ(AfterBanner(too_long), prompt + FatalReport(14, ""));
    EXPECT_TRUE(too_long.files_created().empty());
  }
}

// A prompt reaches the terminal that the answer is typed at, also when
// standard output goes elsewhere; output keeps its bytes, a terminal is
// shown the name's control characters in caret notation.
TEST(FileMode, ShowsThePromptWhereTheAnswerIsTyped) {
  // output_prompts is compared with the start of standard output after the banner,
  // keyboard_terminal with everything written to the terminal of the keyboard.
  struct TerminalCase {
    bool keyboard_is_terminal;
    bool output_is_terminal;
    std::string output_prompts;
    std::string keyboard_terminal;
  };
  // The name holds an escape byte. Upper-casing a typed name also changes the letter inside the
  // sequence, so [1m comes back as [1M in the object prompt.
  const std::string source = "med\x1b[1mical";
  // Neither string has line ends after the prompts: the run adds them when the keyboard is no
  // terminal, as the first and last rows show. In caret notation the escape byte 0x1B becomes ^[,
  // and the bracket that follows it in the name stays, which gives ^[[1M.
  const std::string raw = "Source file [.EXC]: Object file [MED\x1b[1MICAL.EXS]: ";
  const std::string shown = "Source file [.EXC]: Object file [MED^[[1MICAL.EXS]: ";
  // When both are terminals the prompt is expected on standard output alone, so that it is not
  // shown twice.
  const TerminalCase cases[] = {
      {false, false, "Source file [.EXC]: \r\nObject file [MED\x1b[1MICAL.EXS]: \r\n", ""},
      {true, false, raw, shown},
      {true, true, shown, ""},
      {false, true, "Source file [.EXC]: \r\nObject file [MED^[[1MICAL.EXS]: \r\n", ""},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keyboard_is_terminal << c.output_is_terminal);
    FakePlatform fake;
    fake.SetKeyboardIsTerminal(c.keyboard_is_terminal);
    fake.SetOutputIsTerminal(c.output_is_terminal);
    fake.AddFile(source + ".exc", kRules);
    fake.QueueKeyboardInput(source + "\n\n");
    EXPECT_EQ(RunProgram(fake), 0);
    const std::string after = AfterBanner(fake);
    EXPECT_EQ(after.substr(0, c.output_prompts.size()), c.output_prompts);
    EXPECT_EQ(fake.keyboard_terminal_bytes(), c.keyboard_terminal);
  }
}

// The "\r\n" input shows that the carriage return belongs to the line end. Kept in the answer, it
// would make a name one character long, and the run would look for that file instead of reporting
// a missing name.
TEST(FileMode, EndsWhenNoSourceNameIsGiven) {
  for (const std::string keyboard : {"\n", "", "\r\n"}) {
    FakePlatform fake;
    fake.QueueKeyboardInput(keyboard);
    EXPECT_EQ(RunProgram(fake), 2);
    EXPECT_EQ(AfterBanner(fake),
              "Source file [.EXC]: \r\n" + UserErrorReport("Source file must be specified."));
  }
}

// With the slash as a separator "/home/me/medical.exc" is a source name in the table above. Here
// the same form is refused before any prompt, so the fake needs neither a file nor keyboard input.
TEST(FileMode, OnWindowsASlashAlwaysBeginsAnOption) {
  FakePlatform fake("/dict/x.exc");
  fake.SetSlashIsSeparator(false);
  EXPECT_EQ(RunProgram(fake), 2);
  EXPECT_EQ(AfterBanner(fake), UserErrorReport("Invalid option in command line."));
}

TEST(FileMode, WritesTheWorkedExample) {
  FakePlatform fake("MEDICAL.EXC MEDICAL.EXS");
  fake.AddFile("MEDICAL.EXC", kRules);
  EXPECT_EQ(RunProgram(fake), 0);
  EXPECT_EQ(AfterBanner(fake), MedicalReport("MEDICAL.EXC", "MEDICAL.EXS"));
  EXPECT_EQ(fake.file("MEDICAL.EXS"), kPlainObject);
}

// The options choose the layout, never the object name's extension; the
// note and the "18G" record come with autoload when any rule turns foreign
// characters on (which bytes do is in the compiler's tests).
TEST(FileMode, TheOptionsChooseTheLayoutAndAutoloadNotesForeignCharacters) {
  struct LayoutCase {
    std::string options;  // after the source name in.exc
    std::string source;
    std::string prompts;  // with the option in position 2, the default is taken
    std::string object;   // as created; the report shows it upper-cased
    // The total is two bytes less than the stored text of each rule in these rows: (A)NODEey; has
    // 10 bytes and adds 8, (\xe9)ey; has 6 and adds 4, so both together give 12.
    int ram;
    bool note;
    std::string bytes;
  };
  const std::string node = "(A)NODE=AE\r\n";    // (A)NODEey; adds 8
  const std::string foreign = "(\xe9)=AE\r\n";  // (\xe9)ey; adds 4
  const std::vector<std::string> node_rules = {"(A)NODEey;"};
  const std::vector<std::string> foreign_rules = {"(\xe9)ey;"};
  // "/A /C" takes its extension from the last option, EXH, yet its layout is chained and autoload
  // at once. "out.exs /A" keeps the extension given and still gets the autoload layout.
  const LayoutCase cases[] = {
      {"/A /C", node, ObjectPromptAnswered("in.EXH"), "in.EXH", 8, false,
       ChainedAutoloadObject(node_rules)},
      {"out.exs /A", node, "", "out.exs", 8, false, AutoloadObject(node_rules)},
      {"out", node + foreign, "", "out.EXS", 12, false, PlainObject({"(A)NODEey;", "(\xe9)ey;"})},
      {"out", foreign, "", "out.EXS", 4, false, PlainObject(foreign_rules)},
      {"out /C", foreign, "", "out.EXH", 4, false, ChainedObject(foreign_rules)},
      {"out /A", foreign, "", "out.EXA", 4, true, AutoloadObject(foreign_rules, true)},
      {"out /A", node + foreign, "", "out.EXA", 12, true,
       AutoloadObject({"(A)NODEey;", "(\xe9)ey;"}, true)},
      {"/A /C", foreign, ObjectPromptAnswered("in.EXH"), "in.EXH", 4, true,
       ChainedAutoloadObject(foreign_rules, true)},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.options + " / " + c.source);
    FakePlatform fake("in.exc " + c.options);
    fake.AddFile("in.exc", c.source);
    fake.QueueKeyboardInput("\n");
    EXPECT_EQ(RunProgram(fake), 0);
    // Counting line ends gives the number of rules only while each source line is one rule. A row
    // with a comment or blank line would expect the wrong progress lines.
    const int rules = static_cast<int>(std::count(c.source.begin(), c.source.end(), '\n'));
    EXPECT_EQ(AfterBanner(fake), c.prompts + Report({"IN.EXC", ProgressLinesFor(rules), c.ram,
                                                     UpperCased(c.object), c.note}));
    EXPECT_EQ(fake.files_created(), std::vector<std::string>{c.object});
    EXPECT_EQ(fake.file(c.object), c.bytes);
  }
}

TEST(FileMode, ASyntaxErrorNamesTheStoredRuleAndWritesNothing) {
  FakePlatform fake("medical.exc out.exs");
  // Comments and the blank line are not numbered: the sixth line is the third rule, hence
  // Exception #3. Four rules are stored, so the two compiled before the error bring the progress
  // to 25% and 50%.
  fake.AddFile("medical.exc", ";c\r\n(A)B=AE\r\n\r\n;c\r\n(A)B=AE\r\n(A)B=TA\r\n(A)B=AE\r\n");
  EXPECT_EQ(RunProgram(fake), 1);
  EXPECT_EQ(AfterBanner(fake),
            "\r\nCompiling MEDICAL.EXC...\r\n     25% complete.     50% complete."
            "\r\nINVALID SYNTAX\r\n\aException #3:  (A)B=TA\r\n");
  EXPECT_TRUE(fake.files_created().empty());
}

}  // namespace
}  // namespace syllabra
