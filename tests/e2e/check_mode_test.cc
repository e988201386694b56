// compile --check: every problem of every source on standard error, nothing
// on standard output, nothing written, and the status that make reads.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

// Distinct rules, `count` of them from number `first` on, each `width`
// characters long: "(A)0001=111...".
std::string NumberedRules(int first, int count, std::size_t width = 0) {
  // Holds the whole run of rules as one source text. A `count` of 0 gives an empty string, and
  // every rule added brings its own line end, so a caller can put lines before or after the result
  // without a separator.
  std::string text;
  for (int i = first; i < first + count; ++i) {
    std::string number = std::to_string(i);
    // Pads with zeros to four digits: 7 has one digit, so three zeros go in front and it becomes
    // "0007", while 2000 gets none. The `std::min` keeps the unsigned subtraction from wrapping
    // when a number has more than four digits; such a number stays as it is and makes its rule
    // longer.
    number.insert(0, 4 - std::min<std::size_t>(4, number.size()), '0');
    // The number stands in the pattern, before the "=", so no two rules share a pattern and the
    // checks for duplicate and conflicting rules find nothing to add to a row's expected text. Up
    // to number 9999 this part is 8 characters long: three for "(A)", four digits and the "=".
    std::string rule = "(A)" + number + "=";
    // Fills the pronunciation with "1" up to `width`: for 98 that is 90 of them after the 8
    // characters already there. With the default width of 0 the pronunciation stays empty, which
    // the rows accept as a rule without a finding. The test comes first because `width -
    // rule.size()` is unsigned and would wrap to a huge count for a smaller width.
    if (rule.size() < width) rule += std::string(width - rule.size(), '1');
    // The line end is not counted in `width`. The 100 bytes that a 98-character line takes in the
    // store are its characters and the two bytes that each stored text costs, not its CR LF.
    text += rule + "\r\n";
  }
  return text;
}

// Holds the note without its position, so each use puts "file:line:column: " directly before it.
// The text brings its own line end, and a total or another finding can follow at once.
const std::string kTwoLetters =
    "note: two letters written together are read as one phoneme name; write \"T A\"\n";

// Builds the expected texts first and then the rows that combine them. The statuses follow one
// scheme: 0 when at most warnings remain, 1 when a source that could be read still has errors, and
// 2 when a source cannot be read or the arguments are refused. Status 2 outranks 1: the row with
// one missing file and one faulty file expects 2.
std::vector<Case> CheckRows() {
  const std::string words =
      ";medical words\r\n"
      "(A)NODE=AE\r\n"
      "(EIGHT)=EY TA\r\n"
      "\r\n"
      "(a)node=ae\r\n"
      "(A)NODE=EY\r\n"
      "X(A=AE\r\n";
  // The findings in words.exc, one by one.
  const std::string not_a_name =
      "words.exc:3:12: error: \"TA\" is not a phoneme name\n"
      "(EIGHT)=EY TA\n"
      "           ^\n"
      "           T A\n"
      "words.exc:3:12: " +
      kTwoLetters;
  const std::string duplicate =
      "words.exc:5:1: warning: the same rule as on line 2 [-Wduplicate-rule]\n"
      "(a)node=ae\n"
      "^\n"
      "words.exc:2:1: note: first written here\n"
      "(A)NODE=AE\n"
      "^\n";
  const std::string conflicting =
      "words.exc:6:1: warning: \"(A)NODE\" is given another pronunciation than on line 2 "
      "[-Wconflicting-rule]\n"
      "(A)NODE=EY\n"
      "^\n"
      "words.exc:2:1: note: the first pronunciation is here\n"
      "(A)NODE=AE\n"
      "^\n";
  // The position is that of the bracket itself, column 2 after the "X", and not the end of the
  // line where the closing one is missed. No note follows this error.
  const std::string never_closed =
      "words.exc:7:2: error: \"(\" is never closed\n"
      "X(A=AE\n"
      " ^\n";
  // Joined in line order (3, 5, 6, 7), errors and warnings mixed, because that is how a source is
  // reported. The total counts errors and warnings but no notes: these two errors and two
  // warnings, with the one error of more.EXC, give "3 errors and 2 warnings in 3 files".
  const std::string words_diagnostics = not_a_name + duplicate + conflicting + never_closed;
  // What is left of words.exc under -w. Both errors stay, so the status is still 1, and the total
  // drops its part about warnings.
  const std::string errors_alone = not_a_name + never_closed;
  // Two rows reach this text from opposite sides: -Wno-duplicate-rule takes one kind away, and -w
  // followed by -Wconflicting-rule takes all away and gives one back.
  const std::string without_duplicate = not_a_name + conflicting + never_closed;
  // The rows ask for "more", and the finding names the file as it was found, more.EXC. In "(X)=C"
  // the lone letter is the fifth character, hence column 5.
  const std::string lone_c =
      "more.EXC:1:5: error: \"C\" cannot stand alone\n"
      "(X)=C\n"
      "    ^\n"
      "more.EXC:1:5: note: \"C\" only begins a phoneme name: CH\n";
  // The row names words.exc, which is full of findings, and still expects this message alone with
  // status 2: a flag that is not known ends the run before a source is checked. No total follows.
  // The list of flags is spelled out here, so a new flag for --check changes this text too.
  const std::string unknown_flag =
      "compile: error: unknown flag '-x' for --check; the flags are -w, -W[no-]KIND, --fix, "
      "--diagnostics-format=FORMAT, --stdin-filename=NAME and --help, and -- before a file "
      "whose name begins with \"-\"\n";
  // The document is one line with the keys of each object in alphabetical order, and it is
  // compared as text, so another order of keys would fail the rows. In "(A)B=TA" the name covers
  // columns 6 and 7: "finish" is its last column, 7, while the fix's "next" is the column after
  // it, 8. The three kinds of column agree because the line is plain ASCII. The backslashes are
  // JSON's own, kept by the raw strings.
  const std::string json_document =
      R"([{"children":[{"kind":"note","locations":[{"caret":{"byte-column":6,"column":6,)"
      R"("display-column":6,"file":"w.exc","line":1}}],"message":"two letters written )"
      R"(together are read as one phoneme name; write \"T A\""}],"code":"unknown-phoneme",)"
      R"("fixits":[{"next":{"byte-column":8,"column":8,"display-column":8,"file":"w.exc",)"
      R"("line":1},"start":{"byte-column":6,"column":6,"display-column":6,"file":"w.exc",)"
      R"("line":1},"string":"T A"}],"kind":"error","locations":[{"caret":{"byte-column":6,)"
      R"("column":6,"display-column":6,"file":"w.exc","line":1},"finish":{"byte-column":7,)"
      R"("column":7,"display-column":7,"file":"w.exc","line":1},"start":{"byte-column":6,)"
      R"("column":6,"display-column":6,"file":"w.exc","line":1}}],"message":"\"TA\" is not )"
      R"(a phoneme name"}])"
      "\n";
  // Shared by the rows that fix a file and standard input. Each line has one fix here, so its
  // column is the same before and after. With several on a line the columns count in the text as
  // already fixed: "(E)F=TA TA TA" is told at 6, 10 and 14, although the names were typed at 6, 9
  // and 12, since each fix adds a blank.
  const std::string fixes_told =
      "w.exc:1:9: note: fixed: wrote \"T A\" for \"TA\"\n"
      "w.exc:2:8: note: fixed: wrote \"T A\" for \"TA\"\n";
  const std::string bom = "\xEF\xBB\xBF";
  // Stops before the quoted source line, which differs from row to row: each row adds its own
  // first line, mark included, then the caret and the "---" that sets off the suggested fix.
  const std::string bom_warning =
      "bom.exc:1:1: warning: the file begins with a UTF-8 byte order mark, which is read as part "
      "of the first line [-Wbyte-order-mark]\n";
  const std::string bom_fix =
      "bom.exc:1:1: note: fix: Remove the UTF-8 byte order mark; the object file changes: its "
      "first rule";
  // One source with every finding above, one with a single error and one with none. The extension
  // of more.EXC is in capitals like the default one, while good.exc has to be found regardless of
  // case. The rule (A)NODE=AE stands in both words.exc and good.exc, and no row expects a warning
  // for that: rules are compared within their own source.
  const Tree sources = {{"words.exc", File(words)},
                        {"more.EXC", File("(X)=C\r\n")},
                        {"good.exc", File("(A)NODE=AE\r\n(PH)ONE=F OW N\r\n")}};
  return {
      Case("all_well_is_quiet").Args({"--check", "good", "good.exc"}).Files(sources).Status(0),
      // The default extension, and the name found by case where it is not
      // spelled so.
      Case("errors_and_warnings_in_several_files")
          .Args({"--check", "words.exc", "more", "good"})
          .Files(sources)
          .Stderr(words_diagnostics + lone_c + "3 errors and 2 warnings in 3 files\n")
          .Status(1),
      Case("warnings_alone_pass")
          .Args({"--check", "twice.exc"})
          .Files({{"twice.exc", File("(A)B=AE\r\n(a)b=ae\r\n")}})
          .Stderr("twice.exc:2:1: warning: the same rule as on line 1 [-Wduplicate-rule]\n"
                  "(a)b=ae\n^\n"
                  "twice.exc:1:1: note: first written here\n(A)B=AE\n^\n"
                  "1 warning in 1 file\n")
          .Status(0),
      Case("unreadable_file_and_the_others_still_checked")
          .Args({"--check", "missing", "more"})
          .Files(sources)
          .Stderr("compile: error: cannot open source file 'missing.EXC': " +
                  Words("No such file or directory", "File not found") + "\n" + lone_c +
                  "2 errors in 2 files\n")
          .Status(2),
      // Rule 2002 stands on line 2003; the rules before and after it are
      // still checked, each on its own, and told in line order.
      Case("more_than_2001_rules")
          .Args({"--check", "big.exc"})
          .Files(
              {{"big.exc", File(";rules\r\n(A)B=TA\r\n" + NumberedRules(1, 2000) + "(A)X=C\r\n")}})
          .Stderr("big.exc:2:6: error: \"TA\" is not a phoneme name\n(A)B=TA\n     ^\n     T A\n"
                  "big.exc:2:6: " +
                  kTwoLetters + "big.exc:2003: error: more than 2001 rules\n" +
                  "big.exc:2003:6: error: \"C\" cannot stand alone\n(A)X=C\n     ^\n"
                  "big.exc:2003:6: note: \"C\" only begins a phoneme name: CH\n"
                  "3 errors in 1 file\n")
          .Status(1),
      // The names and the table take 8,051 bytes, a line of 98 characters
      // 100: line 248 is the first that the store cannot hold.
      Case("text_store_full_while_loading")
          .Args({"--check", "big.exc"})
          .Files({{"big.exc", File(NumberedRules(1, 249, 98) + "(A)B\r\n")}})
          .Stderr("big.exc:248: error: the rules no longer fit in the synthesizer's text store "
                  "of 32,768 bytes\n"
                  "big.exc:250:5: error: no \"=\" after \")\"\n(A)B\n    ^\n"
                  "big.exc:250:5: note: the pronunciation part is missing: write \"=\" and the "
                  "phoneme names after the pattern\n"
                  "2 errors in 1 file\n")
          .Status(1),
      // 247 such lines load, but compiling the first needs a working copy
      // that no longer fits: the table is too large where it ends, at its
      // last rule; the comment after it takes no room.
      Case("text_store_full_while_compiling")
          .Args({"--check", "big.exc"})
          .Files({{"big.exc", File(NumberedRules(1, 247, 98) + ";end\r\n")}})
          .Stderr("big.exc:247: error: the rules no longer fit in the synthesizer's text store "
                  "of 32,768 bytes\n"
                  "1 error in 1 file\n")
          .Status(1),
      // Warnings by kind: each one off, or all of them.
      Case("duplicate_rule_turned_off")
          .Args({"--check", "-Wno-duplicate-rule", "words.exc"})
          .Files(sources)
          .Stderr(without_duplicate + "2 errors and 1 warning in 1 file\n")
          .Status(1),
      Case("every_warning_turned_off")
          .Args({"--check", "-w", "words.exc"})
          .Files(sources)
          .Stderr(errors_alone + "2 errors in 1 file\n")
          .Status(1),
      Case("warning_turned_on_again")
          .Args({"--check", "-w", "-Wconflicting-rule", "words.exc"})
          .Files(sources)
          .Stderr(without_duplicate + "2 errors and 1 warning in 1 file\n")
          .Status(1),
      Case("warnings_off_and_clean")
          .Args({"--check", "-w", "twice.exc"})
          .Files({{"twice.exc", File("(A)B=AE\r\n(a)b=ae\r\n")}})
          .Status(0),
      Case("unknown_warning_kind")
          .Args({"--check", "-Wno-duplicates", "words.exc"})
          .Files(sources)
          .Stderr("compile: error: unknown kind of warning 'duplicates' in '-Wno-duplicates'; "
                  "the kinds are duplicate-rule, conflicting-rule, byte-order-mark and "
                  "ambiguous-case\n")
          .Status(2),
      Case("standard_input_named_for_its_diagnostics")
          .Args({"--check", "--stdin-filename", "typed.exc", "-"})
          .Stdin("(A)NODE=AE\r\n(A)B=TA\r\n")
          .Stderr("typed.exc:2:6: error: \"TA\" is not a phoneme name\n(A)B=TA\n     ^\n     T A\n"
                  "typed.exc:2:6: note: two letters written together are read as one phoneme "
                  "name; write \"T A\"\n1 error in 1 file\n")
          .Status(1),
      // One document on standard output for the run, nothing on standard
      // error: gcc's JSON shape, and SARIF 2.1.0.
      Case("json_diagnostics")
          .Args({"--check", "--diagnostics-format=json", "w.exc"})
          .Files({{"w.exc", File("(A)B=TA\r\n")}})
          .Stdout(json_document)
          .Stderr("")
          .Status(1),
      Case("a_flags_value_as_the_next_argument")
          .Args({"--check", "--diagnostics-format", "json", "w.exc"})
          .Files({{"w.exc", File("(A)B=TA\r\n")}})
          .Stdout(json_document)
          .Stderr("")
          .Status(1),
      Case("a_flag_after_a_source")
          .Args({"--check", "words.exc", "-w"})
          .Files(sources)
          .Stderr(errors_alone + "2 errors in 1 file\n")
          .Status(1),
      Case("the_name_of_standard_input_after_an_equals_sign")
          .Args({"--check", "--stdin-filename=typed.exc", "-"})
          .Stdin("(A)B=TA\r\n")
          .Stderr("typed.exc:1:6: error: \"TA\" is not a phoneme name\n(A)B=TA\n     ^\n     T A\n"
                  "typed.exc:1:6: " +
                  kTwoLetters + "1 error in 1 file\n")
          .Status(1),
      Case("a_folder_is_told_as_a_folder")
          .Args({"--check", "dict", "dict/"})
          .Files({{"dict/words.exc", File("(A)B=AE\r\n")}})
          .Stderr("compile: error: cannot open source file 'dict': Is a directory\n"
                  "compile: error: cannot open source file 'dict/': Is a directory\n"
                  "2 errors in 2 files\n")
          .Status(2)
          .PosixOnly("Windows tells a folder opened as a file in words of its own"),
      Case("sarif_log")
          .Args({"--check", "--diagnostics-format=sarif", "w.exc"})
          .Files({{"w.exc", File("(A)B=TA\r\n")}})
          .Stdout(
              R"({"$schema":"https://json.schemastore.org/sarif-2.1.0.json","runs":[{"results":)"
              R"([{"fixes":[{"artifactChanges":[{"artifactLocation":{"uri":"w.exc"},"replacements":)"
              R"([{"deletedRegion":{"endColumn":8,"endLine":1,"startColumn":6,"startLine":1},)"
              R"("insertedContent":{"text":"T A"}}]}],"description":{"text":"write \"T A\""}}],)"
              R"("level":"error","locations":[{"physicalLocation":{"artifactLocation":{"uri":)"
              R"("w.exc"},"region":{"endColumn":8,"endLine":1,"startColumn":6,"startLine":1}}}],)"
              R"("message":{"text":"\"TA\" is not a phoneme name"},"relatedLocations":[{"message":)"
              R"({"text":"two letters written together are read as one phoneme name; write \"T )"
              R"(A\""},"physicalLocation":{"artifactLocation":{"uri":"w.exc"},"region":)"
              R"({"startLine":1}}}],"ruleId":"unknown-phoneme","ruleIndex":0}],"tool":{"driver":)"
              R"x({"informationUri":"man:compile(1)","name":"compile","rules":[{)x"
              R"("defaultConfiguration":{"level":"error"},"id":)"
              R"("unknown-phoneme","shortDescription":{"text":"Two letters of a pronunciation )"
              R"(that name no phoneme"}}],"version":")" COMPILE_PROJECT_VERSION
              R"("}}}],"version":"2.1.0"})"
              "\n")
          .Stderr("")
          .Status(1),
      // The certain fixes written in place; what remains is reported.
      Case("fix_writes_the_certain_fixes_and_reports_the_rest")
          .Args({"--check", "--fix", "w.exc"})
          .Files({{"w.exc", File("(A)NODE=TA\r\n(C)D=OWTA\r\n(E)=XY\r\n")}})
          .Stderr(fixes_told + "w.exc:3:5: error: \"XY\" is not a phoneme name\n(E)=XY\n    ^\n"
                               "1 error in 1 file\n")
          .Status(1)
          .FilesAfter({{"w.exc", File("(A)NODE=T A\r\n(C)D=OWT A\r\n(E)=XY\r\n")}}),
      // A rule's check stops at its first fault, but every certain fix of
      // it is made in one run.
      Case("fix_makes_every_certain_fix_of_a_rule")
          .Args({"--check", "--fix", "w.exc"})
          .Files({{"w.exc", File("(E)F=TA TA TA\r\n(G)=AE\r\n(H)=OWTA\r\n")}})
          .Stderr("w.exc:1:6: note: fixed: wrote \"T A\" for \"TA\"\n"
                  "w.exc:1:10: note: fixed: wrote \"T A\" for \"TA\"\n"
                  "w.exc:1:14: note: fixed: wrote \"T A\" for \"TA\"\n"
                  "w.exc:3:7: note: fixed: wrote \"T A\" for \"TA\"\n")
          .Status(0)
          .FilesAfter({{"w.exc", File("(E)F=T A T A T A\r\n(G)=AE\r\n(H)=OWT A\r\n")}}),
      // Standard input fixed goes to standard output, as --format writes it.
      Case("fix_of_standard_input_writes_the_fixed_text")
          .Args({"--check", "--fix", "--stdin-filename=w.exc", "-"})
          .Stdin("(A)NODE=TA\r\n(C)D=OWTA\r\n(E)=XY\r\n")
          .Stdout("(A)NODE=T A\r\n(C)D=OWT A\r\n(E)=XY\r\n")
          .Stderr(fixes_told + "w.exc:3:5: error: \"XY\" is not a phoneme name\n(E)=XY\n    ^\n"
                               "1 error in 1 file\n")
          .Status(1),
      Case("fix_of_standard_input_with_nothing_to_fix")
          .Args({"--check", "--fix", "-"})
          .Stdin("(A)B=AE\n")
          .Stdout("(A)B=AE\n")
          .Status(0),
      Case("fix_of_standard_input_and_a_document_are_refused_together")
          .Args({"--check", "--fix", "--diagnostics-format=sarif", "-"})
          .Stdin("(A)B=TA\n")
          .Stderr("compile: error: --fix with standard input writes the fixed text to standard "
                  "output, where --diagnostics-format=sarif writes its document: fix a file, or "
                  "leave out --fix or the format\n")
          .Status(2),
      Case("unknown_flag")
          .Args({"--check", "-x", "words.exc"})
          .Files(sources)
          .Stderr(unknown_flag)
          .Status(2),
      // After "--" a name that begins with "-" is a source.
      Case("double_dash_ends_the_flags")
          .Args({"--check", "-w", "--", "-w.exc"})
          .Files({{"-w.exc", File("(A)B=AE\r\n(a)b=ae\r\n")}})
          .Status(0),
      Case("flags_without_file_names")
          .Args({"--check", "-w"})
          .Stderr("compile: error: --check needs the names of the sources to check\n")
          .Status(2),
      // A byte order mark: a warning, also when the first line would be a
      // comment, and then the error that it makes of that line says why.
      Case("byte_order_mark_before_a_rule")
          .Args({"--check", "bom.exc"})
          .Files({{"bom.exc", File(bom + "(A)B=AE\r\n")}})
          .Stderr(bom_warning + "\xEF\xBB\xBF(A)B=AE\n^\n---\n" + bom_fix +
                  ", and in the autoload layout its \"18G\" record of foreign characters\n"
                  "1 warning in 1 file\n")
          .Status(0),
      Case("byte_order_mark_before_a_comment")
          .Args({"--check", "bom.exc"})
          .Files({{"bom.exc", File(bom + ";words\r\n(A)B=AE\r\n")}})
          .Stderr(bom_warning + "\xEF\xBB\xBF;words\n^\n---\n" +
                  "bom.exc:1:1: note: fix: Remove the UTF-8 byte order mark; line 1 becomes a "
                  "comment\n"
                  "bom.exc:1:1: error: no \"(\": the letters to pronounce stand in brackets\n"
                  "\xEF\xBB\xBF;words\n^\n"
                  "bom.exc:1:1: note: the file begins with a UTF-8 byte order mark, which is part "
                  "of its first line; remove it (compile --check --fix does)\n"
                  "1 error and 1 warning in 1 file\n")
          .Status(1),
      Case("byte_order_mark_turned_off")
          .Args({"--check", "-Wno-byte-order-mark", "bom.exc"})
          .Files({{"bom.exc", File(bom + "(A)B=AE\r\n")}})
          .Status(0),
      // Comments written where a rule is read.
      Case("comments_that_are_rules")
          .Args({"--check", "notes.exc"})
          .Files({{"notes.exc", File("(A)NODE=AE ; as in anode\r\n  ; indented\r\n\t\r\n")}})
          .Stderr("notes.exc:1:14: error: \"AS\" is not a phoneme name\n"
                  "(A)NODE=AE ; as in anode\n             ^\n"
                  "notes.exc:1:14: note: a comment is a whole line that begins with \";\"; after "
                  "the \"=\" a \";\" is part of the pronunciation\n"
                  "notes.exc:2:1: error: no \"(\": the letters to pronounce stand in brackets\n"
                  "  ; indented\n^\n"
                  "notes.exc:2:1: note: a comment must begin in column 1; here blanks or tabs "
                  "stand before its \";\"\n"
                  "notes.exc:3:1: error: no \"(\": the letters to pronounce stand in brackets\n"
                  "\t\n^\n"
                  "notes.exc:3:1: note: the line holds only blanks and tabs, which makes it a "
                  "rule; an empty line holds nothing\n"
                  "3 errors in 1 file\n")
          .Status(1),
      // A name found regardless of case that stands for several sources.
      Case("source_spelled_two_ways")
          .Args({"--check", "GOOD.EXC"})
          .Files({{"good.exc", File("(A)B=AE\r\n")}, {"Good.exc", File("(A)B=AE\r\n")}})
          .Stderr("compile: warning: source file 'GOOD.EXC' stands for 2 files that differ only "
                  "in case: 'Good.exc' is read, not 'good.exc' [-Wambiguous-case]\n"
                  "1 warning in 1 file\n")
          .Status(0)
          .PosixOnly("Windows names ignore case, so one name has one spelling"),
      // Standard input is held whole to be checked: an endless one ends the
      // run at the limit.
      Case("an_endless_standard_input_ends_at_the_limit")
          .Args({"--check", "-"})
          .StdinFrom("/dev/zero")
          .Stderr("compile: error: cannot read source file '<stdin>': it holds more than 4 MiB, "
                  "more than any source in use\n1 error in 1 file\n")
          .Status(2),
      Case("no_file_names")
          .Args({"--check"})
          .Stderr("compile: error: --check needs the names of the sources to check\n")
          .Status(2),
  };
}

// Empty, but needed: gtest ties tests to rows by the name of the fixture class. With one class for
// both tables of this file, the two instantiations called Rows would clash.
class CheckModeTest : public CaseTest {};
// The one body serves every row; whatever differs between runs is in the Case that GetParam()
// returns, so a new check needs a new row and no new test.
TEST_P(CheckModeTest, Run) { ExpectCase(GetParam()); }
// ValuesIn copies the rows, so the temporary vector may go. The names that CaseTestName gives must
// differ within the suite and hold nothing but letters, digits and underscores, or gtest refuses
// them at startup.
INSTANTIATE_TEST_SUITE_P(Rows, CheckModeTest, ::testing::ValuesIn(CheckRows()), CaseTestName);

// The compile run of the same sources stops at the first of these errors.
std::vector<Case> SameFirstErrorRows() {
  return {
      Case("compile_run_stops_at_the_rule_limit")
          .Args({"big.exc", "out"})
          .Files(
              {{"big.exc", File(";rules\r\n(A)B=TA\r\n" + NumberedRules(1, 2000) + "(A)X=C\r\n")}})
          .Stdout(Banner() + FatalReport(9, "Exception limit exceeded."))
          .Stderr("big.exc:2003: error: more than 2001 rules\n")
          .Status(2),
      Case("compile_run_stops_where_the_store_is_full")
          .Args({"big.exc"})
          .Stdin("\n")
          .Files({{"big.exc", File(NumberedRules(1, 247, 98))}})
          .Stdout(Banner() + ObjectPromptAnswered("big.EXS") + "\r\nCompiling BIG.EXC...\r\n" +
                  FatalReport(14))
          .Stderr("big.exc:247: error: the rules no longer fit in the synthesizer's text store "
                  "of 32,768 bytes\n")
          .Status(2),
  };
}

// None of these rows passes --check. The agreement is not computed: the same message on standard
// error is written out in both tables, so a change to its wording or line number has to be made in
// each.
class CheckAgreesWithCompileTest : public CaseTest {};
// The comparison is the same as for the --check rows, but here standard output matters as well:
// the compile run prints its banner and the fatal report there, while its one-line error goes to
// standard error.
TEST_P(CheckAgreesWithCompileTest, Run) { ExpectCase(GetParam()); }
// The prefix Rows can be used again because the suite is another one.
INSTANTIATE_TEST_SUITE_P(Rows, CheckAgreesWithCompileTest,
                         ::testing::ValuesIn(SameFirstErrorRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
