// Where a malformed rule is faulty, and the report and the diagnostic
// that say so.
#include "compiler/rule_syntax_error.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "compiler/compile_exception.h"

namespace syllabra {
namespace {

// Compiles a rule that must fail and hands back the error raised, so that the tests can look at
// its place, column and reason. The error is returned by value and is read after the context and
// the text are gone.
RuleSyntaxError Rejected(const std::string& rule, SourcePlace place = {"src.exc", 11}) {
  CompileContext context;
  context.place = std::move(place);
  TextStore store;
  // CompileException rewrites the string it is given, so it gets a copy.
  std::string text = rule;
  try {
    CompileException(text, context, store);
  } catch (const RuleSyntaxError& error) {
    return error;
  }
  // ADD_FAILURE is used because FAIL returns without a value, which a function with a result does
  // not allow. The error returned next only lets the caller run on.
  ADD_FAILURE() << "compiled: " << rule;
  return {0, rule};
}

struct DiagnosticRow {
  std::string rule;
  std::string expected;  // the whole diagnostic, colour off
};

// One row for each way a rule can be malformed. Columns count bytes of the
// rule as written, a tab as one, before any blank is dropped.
TEST(SyntaxErrorDiagnostic, NamesTheColumnTheReasonAndTheCertainFix) {
  // A missing "=" is placed one past the end, column 8 for the seven bytes of "(A)B AE", while an
  // unclosed bracket is placed at its "(". The caret line repeats a tab of the rule, so the caret
  // lines up at any tab width. "TA" gets the split "t a", since both letters may stand alone. "C"
  // may not, so "CA" gets the names that begin with it, and "QU" gets no note because no name
  // holds "Q".
  const DiagnosticRow rows[] = {
      {"A)B=AE", "src.exc:11:2: error: \")\" before any \"(\"\nA)B=AE\n ^\n"},
      {"(A)(B)=AE",
       "src.exc:11:4: error: a second \"(\": a rule has one part in brackets\n(A)(B)=AE\n   ^\n"},
      {"((A)=AE",
       "src.exc:11:2: error: a second \"(\": a rule has one part in brackets\n((A)=AE\n ^\n"},
      {"(A))=AE",
       "src.exc:11:4: error: a second \")\": a rule has one part in brackets\n(A))=AE\n   ^\n"},
      {"x(A=AE", "src.exc:11:2: error: \"(\" is never closed\nx(A=AE\n ^\n"},
      {"AB=AE",
       "src.exc:11:1: error: no \"(\": the letters to pronounce stand in brackets\nAB=AE\n^\n"},
      {"C ", "src.exc:11:1: error: no \"(\": the letters to pronounce stand in brackets\nC \n^\n"},
      {"(A)B AE",
       "src.exc:11:8: error: no \"=\" after \")\"\n(A)B AE\n       ^\n"
       "src.exc:11:8: note: the pronunciation part is missing: write \"=\" and the phoneme "
       "names after the pattern\n"},
      {"(eight)=ey ta",
       "src.exc:11:12: error: \"TA\" is not a phoneme name\n(eight)=ey ta\n           ^\n"
       "           t a\n"
       "src.exc:11:12: note: two letters written together are read as one phoneme name; "
       "write \"T A\"\n"},
      {"(A)B=AE\tCA",
       "src.exc:11:9: error: \"CA\" is not a phoneme name\n(A)B=AE\tCA\n       \t^\n"
       "src.exc:11:9: note: phoneme names that begin with \"C\": CH\n"},
      {"(A)B=QU", "src.exc:11:6: error: \"QU\" is not a phoneme name\n(A)B=QU\n     ^\n"},
      {"(A)B=C",
       "src.exc:11:6: error: \"C\" cannot stand alone\n(A)B=C\n     ^\n"
       "src.exc:11:6: note: \"C\" only begins a phoneme name: CH\n"},
      {"(A)B=j1",
       "src.exc:11:6: error: \"J\" cannot stand alone\n(A)B=j1\n     ^\n"
       "src.exc:11:6: note: \"J\" only begins a phoneme name: JH\n"},
      {"(A)B= AE X",
       "src.exc:11:10: error: \"X\" cannot stand alone\n(A)B= AE X\n         ^\n"
       "src.exc:11:10: note: \"X\" only ends a phoneme name: AX DX IX KX NX PX TX\n"},
      {"(A)B=Q",
       "src.exc:11:6: error: \"Q\" cannot stand alone\n(A)B=Q\n     ^\n"
       "src.exc:11:6: note: no phoneme name holds \"Q\"\n"},
      // The separator is the last "=": the pronunciation starts after it.
      {"x=(a)=ae=ta",
       "src.exc:11:10: error: \"TA\" is not a phoneme name\nx=(a)=ae=ta\n         ^\n"
       "         t a\n"
       "src.exc:11:10: note: two letters written together are read as one phoneme name; "
       "write \"T A\"\n"},
  };
  for (const DiagnosticRow& row : rows) {
    SCOPED_TRACE(row.rule);
    const RuleSyntaxError error = Rejected(row.rule);
    // The error keeps the rule as written, with its case and blanks, since the columns count bytes
    // of that text.
    EXPECT_EQ(error.rule(), row.rule);
    EXPECT_EQ(SyntaxErrorDiagnostic(error, {}), row.expected);
  }
}

struct LineNoteRow {
  SourcePlace place;
  std::string rule;
  std::string note;  // the note line alone, after the place
};

// A line that was meant as no rule is read as one: the note says why,
// instead of a fix that would mislead.
TEST(SyntaxErrorDiagnostic, SaysWhyALineIsReadAsARule) {
  const SourcePlace line_1{"src.exc", 1};
  const SourcePlace line_11{"src.exc", 11};
  // The mark is three bytes long and counts in the columns: the "TA" of "(A)B=TA" moves from
  // column 6 to column 9.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string comment_in_column_1 =
      "a comment must begin in column 1; here blanks or tabs stand before its \";\"";
  const std::string comment_in_pronunciation =
      "a comment is a whole line that begins with \";\"; after the \"=\" a \";\" is part of "
      "the pronunciation";
  const std::string bom_note =
      "the file begins with a UTF-8 byte order mark, which is part of its first line; remove it "
      "(compile --check --fix does)";
  const LineNoteRow rows[] = {
      {line_11, "(A)NODE=AE ; as in anode", "src.exc:11:14: note: " + comment_in_pronunciation},
      {line_11, "(A)NODE=AE;CA", "src.exc:11:12: note: " + comment_in_pronunciation},
      {line_11, "  ; an indented comment", "src.exc:11:1: note: " + comment_in_column_1},
      {line_11, "\t; (A)B", "src.exc:11:8: note: " + comment_in_column_1},
      {line_11, "\t",
       "src.exc:11:1: note: the line holds only blanks and tabs, which makes it "
       "a rule; an empty line holds nothing"},
      {line_1, bom + "; a comment", "src.exc:1:1: note: " + bom_note},
      {line_1, bom + "  ; a comment", "src.exc:1:1: note: " + bom_note},
      {line_1, bom + "(A)B=TA", "src.exc:1:9: note: " + bom_note},
      // A byte order mark is a mark of a file's start, not of a line's.
      {line_11, bom + "; a comment", ""},
      {{kCommandLineFile, 1}, bom + "; a comment", ""},
      // No ";" before the fault, or none in the pronunciation: no such note.
      {line_11, "(A)NODE=TA ;",
       "src.exc:11:9: note: two letters written together are read as "
       "one phoneme name; write \"T A\""},
      {line_11, "(A;)B=TA",
       "src.exc:11:7: note: two letters written together are read as one "
       "phoneme name; write \"T A\""},
  };
  for (const LineNoteRow& row : rows) {
    SCOPED_TRACE(row.rule);
    const std::string diagnostic = SyntaxErrorDiagnostic(Rejected(row.rule, row.place), {});
    const std::size_t note = diagnostic.find(": note: ");
    // Without a note the start is the size of the text, where substr is still valid and gives an
    // empty string. With one, the search back for a newline finds the start of the note's line.
    const std::size_t line_start =
        note == std::string::npos ? diagnostic.size() : diagnostic.rfind('\n', note) + 1;
    // The rest of the diagnostic is compared, not one line, so a second note would fail the row.
    EXPECT_EQ(diagnostic.substr(line_start), row.note.empty() ? "" : row.note + "\n");
  }
}

TEST(SyntaxErrorDiagnostic, ColoursAsGccDoes) {
  const RuleSyntaxError error = Rejected("(A)B=C");
  // Colour on: the place is bold, "error:" red, the caret green and "note:" cyan. Each coloured
  // run ends with a reset, so the messages and the rule itself stay plain.
  EXPECT_EQ(SyntaxErrorDiagnostic(error, {true}),
            "\x1b[01m\x1b[Ksrc.exc:11:6:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror:\x1b[m\x1b[K "
            "\"C\" cannot stand alone\n"
            "(A)B=C\n     \x1b[01;32m\x1b[K^\x1b[m\x1b[K\n"
            "\x1b[01m\x1b[Ksrc.exc:11:6:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote:\x1b[m\x1b[K "
            "\"C\" only begins a phoneme name: CH\n");
}

TEST(SyntaxErrorReport, ShowsTheRuleOnTheBellLine) {
  // The report needs only the number and the rule, so the error is built directly, with no place
  // or column. The rule appears in its own lower case.
  EXPECT_EQ(SyntaxErrorReport(RuleSyntaxError(1, "(a)b=ta")),
            "\r\nINVALID SYNTAX\r\n\aException #1:  (a)b=ta\r\n");
  // An empty rule still leaves the two blanks after the colon, and a number of four digits is
  // written in full.
  EXPECT_EQ(SyntaxErrorReport(RuleSyntaxError(2001, "")),
            "\r\nINVALID SYNTAX\r\n\aException #2001:  \r\n");
}

}  // namespace
}  // namespace syllabra
