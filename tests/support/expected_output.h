#ifndef COMPILE_TESTS_SUPPORT_EXPECTED_OUTPUT_H_
#define COMPILE_TESTS_SUPPORT_EXPECTED_OUTPUT_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What the tests expect of the program, written out byte by byte on their
// own rather than taken from the program's constants, so that a changed
// constant shows as a failing test. Shared by the unit and end-to-end tests.

namespace syllabra {

// ---------------------------------------------------------------------------
// Console output. Every line end is CR LF; the bell is "\a".

// The five lines every run begins with.
std::string Banner();

// The thirteen lines of the usage text, without the banner.
std::string UsageText();

// What "--help" shows: the usage text, then the further modes.
std::string GnuHelpText();

// The report of fatal error `number`: an empty line, then the bell and the
// number, then `text` and CR LF; with no text it ends with ": ".
std::string FatalReport(int number, std::string_view text = {});

// The report of error 127: the message, an empty line and the help hint.
std::string UserErrorReport(std::string_view message);

// The report of a malformed rule, the `number`-th of the run.
std::string SyntaxReport(int number, std::string_view rule);

// A whole immediate-mode run that compiled: banner, heading, compiled text.
std::string ImmediateOutput(std::string_view compiled);

// The heading of immediate mode, after the banner.
inline constexpr std::string_view kImmediateHeading = "Immediate mode compiler output:\r\n";

// The prompt for the source name, then the line end that follows an answer
// read from a pipe.
inline constexpr std::string_view kSourcePromptAnswered = "Source file [.EXC]: \r\n";

// The prompt for the object name showing `default_name`, then the line end
// that follows the answer.
std::string ObjectPromptAnswered(std::string_view default_name);

// The progress fields of a run that shows these percentages, one after
// another with nothing between them.
std::string ProgressLines(std::initializer_list<int> percents);

// The progress fields of a run of `rule_count` rules: rule k of n shows
// k * 100 / n in whole numbers.
std::string ProgressLinesFor(int rule_count);

// What the compile run prints for one source, after the banner and prompts.
struct CompileReport {
  std::string source;  // as shown: a to z upper-cased
  std::string progress;
  int ram_total = 0;
  std::string object;  // as shown: a to z upper-cased
  bool foreign_note = false;
};
std::string Report(const CompileReport& report);

// The header of one file's listing by --list; `rules` is the text of its
// rules line.
std::string ListingHeader(std::string_view name, std::string_view layout, std::string_view rules,
                          std::string_view rebuild, bool foreign = false);

// ---------------------------------------------------------------------------
// Object files.

// Bytes given by their decimal values, as the file layouts are written down.
std::string Bytes(std::initializer_list<int> values);

// The compiled rules each followed by a CR alone.
std::string RuleRecords(const std::vector<std::string>& rules);

// Plain: the rules, then 28, 0.
std::string PlainObject(const std::vector<std::string>& rules);
// Chained: the rules alone.
std::string ChainedObject(const std::vector<std::string>& rules);
// Autoload: 13, 30, the "18G" record when foreign characters are in use,
// the "L" record, the rules, 28, 0 and the "U" record.
std::string AutoloadObject(const std::vector<std::string>& rules, bool foreign = false);
// Chained and autoload together: autoload without the 28, 0.
std::string ChainedAutoloadObject(const std::vector<std::string>& rules, bool foreign = false);

// ---------------------------------------------------------------------------
// The source used throughout: a comment and two rules.

// ";medical words", (A)NODE=AE and (PH)ONE=F OW N, each line ended by CR LF.
std::string MedicalSource();
// Its two rules compiled.
std::vector<std::string> MedicalRules();
// The compile report of that source under the names shown.
std::string MedicalReport(std::string_view source, std::string_view object,
                          bool foreign_note = false);

}  // namespace syllabra

#endif  // COMPILE_TESTS_SUPPORT_EXPECTED_OUTPUT_H_
