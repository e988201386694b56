/*
 * Builds the exact console texts and object file bytes that tests compare with the program's
 * output. Small builders feed larger ones: the banner goes into the immediate-mode output,
 * FatalReport into UserErrorReport, ProgressLines into MedicalReport, and the record helpers into
 * the four object layouts. The functions keep no state and insert the names and rules they are
 * given unchanged, so a caller passes them already in the form expected.
 */
#include "support/expected_output.h"

namespace syllabra {

std::string Banner() {
  return "\r\n"
         "K7300/SYLLABRA EXCEPTION COMPILER  Version 1.3\r\n"
         "Copyright (C) 2026 The K7300/SYLLABRA Exception Compiler Authors.\r\n"
         "All rights reserved.\r\n"
         "\r\n";
}

std::string UsageText() {
  return "Compiles an exception source file and stores the object file on disk, or\r\n"
         "compiles one exception in immediate mode, displaying results on screen.\r\n"
         "\r\n"
         "COMPILE [sourcefile [objectfile] [/Autoload | /Chain]]\r\n"
         "COMPILE exception (immediate mode)\r\n"
         "\r\n"
         "Examples:\r\n"
         "COMPILE MEDICAL.EXC MEDICAL.EXA /A\r\n"
         "     Compiles the file MEDICAL in autoload format\r\n"
         "     (file extensions optional; see documentation)\r\n"
         "\r\n"
         "COMPILE (A)NODE=AE\r\n"
         "     Immediate mode; compiler displays output on screen\r\n";
}

std::string GnuHelpText() {
  return UsageText() +
         "\r\n"
         "COMPILE --quiet sourcefile objectfile [/Autoload | /Chain]\r\n"
         "     As file mode, with nothing on screen and no prompt; errors on standard\r\n"
         "     error only, the exit status as without it\r\n"
         "\r\n"
         "More modes, each with --help for its flags:\r\n"
         "COMPILE --list [--] FILE...\r\n"
         "     Writes object files back as source text on screen, each with a header\r\n"
         "     naming its layout and the command that rebuilds it\r\n"
         "COMPILE --check [FLAG]... [--] FILE... | -\r\n"
         "     Checks every rule of the sources and reports every problem on\r\n"
         "     standard error, as file:line:column; writes nothing\r\n"
         "     Flags: -w -W[no-]KIND --fix --diagnostics-format=FORMAT --stdin-filename=NAME\r\n"
         "COMPILE --format [FLAG]... [--] FILE... | -\r\n"
         "     Rewrites sources in their canonical form, proved to compile to the\r\n"
         "     same bytes; --check and --diff only tell what would change\r\n"
         "     Flags: --check --diff -U N --stdin-filename=NAME\r\n"
         "COMPILE --diff [FLAG]... [--] OLD NEW\r\n"
         "     Lists the rules added, removed, changed and moved between two versions\r\n"
         "     of a table, sources or object files, judged by what they compile to\r\n"
         "     Flags: --diagnostics-format=FORMAT --git-driver\r\n"
         "COMPILE --test [FLAG]... [--] EXPECTATIONS [SOURCE...]\r\n"
         "     Checks that each pattern's rule in the sources compiles to the codes\r\n"
         "     an expectation gives (not how a word is spoken)\r\n"
         "     Flags: -w -W[no-]KIND --diagnostics-format=FORMAT --stdin-filename=NAME\r\n"
         "COMPILE --lsp [FLAG]...\r\n"
         "     Serves the Language Server Protocol to an editor on standard input\r\n"
         "     and output\r\n"
         "     Flags: --stdio\r\n";
}

std::string FatalReport(int number, std::string_view text) {
  std::string report = "\r\n\a ** Fatal error " + std::to_string(number) + ": ";
  // Only a text brings a line end with it: FatalReport(14) stops right after "14: ", with the
  // cursor still on that line.
  if (!text.empty()) {
    report += text;
    report += "\r\n";
  }
  return report;
}

std::string UserErrorReport(std::string_view message) {
  // FatalReport has already ended the message's line, so the CR LF in front of the hint makes the
  // empty line between them.
  return FatalReport(127, message) + "\r\nType COMPILE /? or COMPILE /H for help\r\n";
}

std::string SyntaxReport(int number, std::string_view rule) {
  return "\r\nINVALID SYNTAX\r\n\aException #" + std::to_string(number) + ":  " +
         std::string(rule) + "\r\n";
}

std::string ImmediateOutput(std::string_view compiled) {
  // The heading carries its own CR LF, so the compiled text starts on a new line.
  return Banner() + std::string(kImmediateHeading) + std::string(compiled) + "\r\n";
}

std::string ObjectPromptAnswered(std::string_view default_name) {
  return "Object file [" + std::string(default_name) + "]: \r\n";
}

std::string ProgressLines(std::initializer_list<int> percents) {
  std::string lines;
  for (const int percent : percents) {
    const std::string digits = std::to_string(percent);
    // The figure is right-aligned in seven columns: 33 gets five blanks and 100 gets four. A
    // figure must not be longer than seven characters, as the unsigned subtraction would wrap
    // around.
    lines += std::string(7 - digits.size(), ' ') + digits + "% complete.";
  }
  return lines;
}

std::string ProgressLinesFor(int rule_count) {
  std::string lines;
  for (int k = 1; k <= rule_count; ++k) {
    // The division drops the fraction, so three rules give 33, 66 and 100, and the last rule
    // always reaches 100. With a count of 0 the loop does not run, and nothing is divided by it.
    lines += ProgressLines({k * 100 / rule_count});
  }
  return lines;
}

std::string Report(const CompileReport& report) {
  std::string text = "\r\nCompiling " + report.source + "...\r\n";
  text += report.progress;
  // The progress fields have no line end of their own; the CR LF in front of this text closes
  // their line.
  text += "\r\n    Total RAM used: " + std::to_string(report.ram_total) + " bytes.\r\n";
  if (report.foreign_note) text += "    Foreign character support enabled.\r\n";
  text += "    Writing object file to " + report.object + ".\r\n";
  return text;
}

std::string ListingHeader(std::string_view name, std::string_view layout, std::string_view rules,
                          std::string_view rebuild, bool foreign) {
  // Each line starts with ";", the mark of a comment in the source, so the header can stay in a
  // listing that is compiled again. The choice of yes or no needs its brackets, since + binds
  // tighter than ?:.
  return "; " + std::string(name) +
         ": object file listed by compile --list\r\n; layout: " + std::string(layout) +
         "\r\n; rules: " + std::string(rules) +
         "\r\n; \"18G\" record (foreign characters): " + (foreign ? "yes" : "no") +
         "\r\n; rebuild: compile " + std::string(rebuild) + "\r\n";
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  // A 0 is appended as a byte like the others, whereas a string made from a plain literal would
  // end there.
  for (const int value : values) bytes += static_cast<char>(value);
  return bytes;
}

std::string RuleRecords(const std::vector<std::string>& rules) {
  std::string bytes;
  for (const std::string& rule : rules) bytes += rule + "\r";
  return bytes;
}

namespace {

std::string EndMark() { return Bytes({28, 0}); }
std::string UnloadRecord() { return Bytes({1, 'U', 0}); }

// 13, 30, then the "18G" record when foreign characters are in use, then "L".
std::string AutoloadStart(bool foreign) {
  // Without foreign characters this gives five bytes: 13, 30, 1, 'L', 0. The "18G" record puts
  // five more between the 30 and the 1 of the "L" record.
  return Bytes({13, 30}) + (foreign ? Bytes({1, '1', '8', 'G', 0}) : "") + Bytes({1, 'L', 0});
}

}  // namespace

std::string PlainObject(const std::vector<std::string>& rules) {
  return RuleRecords(rules) + EndMark();
}

// With no end mark, an empty list of rules gives an empty file, where PlainObject still gives two
// bytes.
std::string ChainedObject(const std::vector<std::string>& rules) { return RuleRecords(rules); }

std::string AutoloadObject(const std::vector<std::string>& rules, bool foreign) {
  // The unload record comes after the end mark, so the 28, 0 is not the end of the file in this
  // layout.
  return AutoloadStart(foreign) + RuleRecords(rules) + EndMark() + UnloadRecord();
}

std::string ChainedAutoloadObject(const std::vector<std::string>& rules, bool foreign) {
  return AutoloadStart(foreign) + RuleRecords(rules) + UnloadRecord();
}

std::string MedicalSource() { return ";medical words\r\n(A)NODE=AE\r\n(PH)ONE=F OW N\r\n"; }

// Written out by hand in the order of MedicalSource; a change to either, or to the number of
// rules, also affects the percentages and the 18 in MedicalReport.
std::vector<std::string> MedicalRules() { return {"(A)NODEey;", "(PH)ONEeFhN;"}; }

std::string MedicalReport(std::string_view source, std::string_view object, bool foreign_note) {
  // (A)NODEey; adds 8 and (PH)ONEeFhN; adds 10.
  return Report(
      {std::string(source), ProgressLines({50, 100}), 18, std::string(object), foreign_note});
}

}  // namespace syllabra
