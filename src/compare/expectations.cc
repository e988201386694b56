/*
 * Reads a file of expectations and compares each, once compiled, with the source rules of the same
 * compiled pattern. ReadExpectations goes over the bytes for the two special comments and then has
 * them compiled as a source. ExpectationCheck turns the result into findings and counts, which
 * share one TestOutcome. An expectation marked to fail has its result turned round: a failure is
 * only counted, and a match is reported.
 */
#include "compare/expectations.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "compiler/rule_grammar.h"
#include "text/upper_case.h"

namespace syllabra {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What follows the word `word` (in any case) that a comment begins with,
// after the ";" and any blanks; nothing when it begins otherwise.
std::optional<std::string_view> AfterWord(std::string_view comment, std::string_view word) {
  // The first character is dropped as the ";". An empty `comment` would make substr throw, so
  // ReadExpectations passes over empty lines before it calls this.
  std::string_view rest = comment.substr(1);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.size() < word.size()) return std::nullopt;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperCase(rest[i]) != UpperCase(word[i])) return std::nullopt;
  }
  rest.remove_prefix(word.size());
  // A letter right after the word makes it a longer word: "; xfailed" is no mark, while "; xfail:
  // slow" is one.
  if (!rest.empty() && UpperCase(rest.front()) >= 'A' && UpperCase(rest.front()) <= 'Z') {
    return std::nullopt;
  }
  // A word with nothing after it gives an empty view, which still counts as found; blanks before
  // the next word are kept.
  return rest;
}

void AppendWords(std::string_view text, std::vector<std::string>& words) {
  while (!text.empty()) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    std::size_t length = 0;
    while (length < text.size() && !IsBlank(text[length])) ++length;
    // The length is 0 only when blanks end the text, so no empty word is added.
    if (length > 0) words.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
}

// A rule of a source, with the source it stands in.
struct SourceRule {
  const Version* version;
  const VersionRule* rule;
};

// A rule of a source is shown by its line and written text. For any other kind of version the note
// gives the rule's number and readable form, and `message` is not used.
FindingNote RuleNote(const SourceRule& found, std::string message) {
  FindingNote note;
  note.file = found.version->name;
  if (found.version->kind == VersionKind::kSource) {
    note.line = found.rule->line;
    note.column = 1;
    note.message = std::move(message);
    note.source_line = found.rule->written;
  } else {
    note.message = "rule " + std::to_string(found.rule->number) + ": " + found.rule->readable;
  }
  return note;
}

// A finding about the expectation `expectation`, the whole of its line.
Finding FindingAt(const VersionRule& expectation, Severity severity, std::string code,
                  std::string message) {
  Finding finding;
  finding.severity = severity;
  finding.code = std::move(code);
  finding.line = expectation.line;
  finding.column = 1;
  finding.range = {0, expectation.written.size()};
  finding.message = std::move(message);
  finding.source_line = expectation.written;
  return finding;
}

// Holds references to the file and the warnings, which must outlive it. Take moves the outcome
// out, so it has to be the last call.
class ExpectationCheck {
 public:
  ExpectationCheck(const ExpectationFile& file, const TestWarnings& warnings)
      : file_(file), warnings_(warnings) {}

  // The file's own findings.
  void CheckFile() {
    for (const Finding& problem : file_.expectations.problems) {
      outcome_.findings.push_back(problem);
      ++outcome_.tally.errors;
    }
    std::unordered_map<std::string_view, const VersionRule*> first_of_pattern;
    for (const VersionRule& expectation : file_.expectations.rules) {
      const auto [first, is_new] =
          first_of_pattern.try_emplace(expectation.Pattern(), &expectation);
      if (is_new || !warnings_.Given(TestWarning::kDuplicateExpectation)) continue;
      Finding finding = FindingAt(
          expectation, Severity::kWarning, std::string(NameOf(TestWarning::kDuplicateExpectation)),
          "a second expectation for the pattern " + std::string(expectation.ReadablePattern()) +
              "; the first is on line " + std::to_string(first->second->line));
      finding.notes.push_back(
          {first->second->line, 1, "the first expectation", first->second->written, {}});
      Warn(std::move(finding));
    }
  }

  void CheckAgainst(std::span<const Version> sources) {
    std::unordered_map<std::string_view, std::vector<SourceRule>> rules_of_pattern;
    for (const Version& version : sources) {
      for (const VersionRule& rule : version.rules) {
        // Rules of one pattern from several sources share a list, in the order of `sources`. The
        // pointers lead into those versions, which must stay in place until the checks are done.
        rules_of_pattern[rule.Pattern()].push_back({&version, &rule});
      }
    }
    // A lasting empty list lets the choice below give a reference either way, without copying a
    // vector.
    static const std::vector<SourceRule> kNone;
    for (const VersionRule& expectation : file_.expectations.rules) {
      const auto found = rules_of_pattern.find(expectation.Pattern());
      Check(expectation, found == rules_of_pattern.end() ? kNone : found->second);
    }
  }

  TestOutcome Take() {
    // The sort is stable, so findings on one line keep the order they were made in: a duplicate
    // warning, then several rules, then the failures.
    std::stable_sort(outcome_.findings.begin(), outcome_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return std::move(outcome_);
  }

 private:
  static std::string_view NameOf(TestWarning kind) {
    // The enumerator's value is the index of its name, so the two lists must keep the same order.
    return kTestWarningNames.at(static_cast<std::size_t>(kind));
  }

  void Warn(Finding finding) {
    ++outcome_.tally.warnings;
    outcome_.findings.push_back(std::move(finding));
  }

  // The warning about several rules is given whether or not the expectation holds. Failures are
  // gathered first and reported only once it is known whether the line is marked.
  void Check(const VersionRule& expectation, const std::vector<SourceRule>& rules) {
    const std::string pattern = std::string(expectation.ReadablePattern());
    if (rules.size() > 1 && warnings_.Given(TestWarning::kSeveralRules)) {
      Finding finding = FindingAt(
          expectation, Severity::kWarning, std::string(NameOf(TestWarning::kSeveralRules)),
          std::to_string(rules.size()) + " rules of the sources have the pattern " + pattern +
              "; which of them the synthesizer takes is its own affair");
      for (const SourceRule& rule : rules) finding.notes.push_back(RuleNote(rule, "a rule of it"));
      Warn(std::move(finding));
    }
    std::vector<Finding> failures;
    if (rules.empty()) {
      failures.push_back(FindingAt(expectation, Severity::kError, "no-rule",
                                   "no rule of the sources has the pattern " + pattern));
    }
    for (const SourceRule& rule : rules) {
      if (rule.rule->compiled == expectation.compiled) continue;
      Finding finding =
          FindingAt(expectation, Severity::kError, "pronounced-otherwise",
                    "the rule for " + pattern + " compiles to " + rule.rule->PronunciationShown() +
                        ", not to the expected " + expectation.PronunciationShown());
      finding.notes.push_back(RuleNote(rule, "the rule"));
      failures.push_back(std::move(finding));
    }
    TestTally& tally = outcome_.tally;
    if (!file_.ExpectedToFail(expectation)) {
      if (failures.empty()) {
        ++tally.passed;
        return;
      }
      // Counted once for the expectation, however many findings it has: two rules that both differ
      // give two findings and one failure.
      ++tally.failed;
      for (Finding& failure : failures) outcome_.findings.push_back(std::move(failure));
      return;
    }
    if (!failures.empty()) {
      ++tally.expected_failures;
      return;
    }
    // No failures means at least one rule was found, since an empty list gives "no-rule", and that
    // all of them match; the notes show each.
    ++tally.failed;
    Finding finding = FindingAt(expectation, Severity::kError, "unexpected-pass",
                                "the rule for " + pattern + " compiles to the expected " +
                                    expectation.PronunciationShown() +
                                    ", though the expectation is marked to fail");
    for (const SourceRule& rule : rules) finding.notes.push_back(RuleNote(rule, "the rule"));
    outcome_.findings.push_back(std::move(finding));
  }

  const ExpectationFile& file_;
  const TestWarnings& warnings_;
  TestOutcome outcome_;
};

std::string Counted(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

bool ExpectationFile::ExpectedToFail(const VersionRule& expectation) const {
  // The search needs ascending lines, which ReadExpectations gives by adding them as it reads down
  // the file.
  return std::binary_search(expected_failures.begin(), expected_failures.end(), expectation.line);
}

bool IsExpectationFileName(std::string_view name) {
  // A shorter name would make the subtraction below wrap round and substr throw.
  if (name.size() < kExpectationExtension.size()) return false;
  return UpperCased(std::string(name.substr(name.size() - kExpectationExtension.size()))) ==
         kExpectationExtension;
}

ExpectationFile ReadExpectations(std::string name, std::string_view bytes) {
  ExpectationFile file;
  bool marked = false;
  bool before_first = true;
  ForEachSourceLine(bytes, [&](const SourceTextLine& line) {
    if (IsRuleLine(line.text)) {
      if (marked) file.expected_failures.push_back(line.number);
      marked = false;
      before_first = false;
      return;
    }
    if (line.text.empty()) return;
    if (AfterWord(line.text, "xfail")) marked = true;
    // Names count only before the first rule line. Several such comments add to one list, but
    // sources_line keeps the first.
    if (const auto names = AfterWord(line.text, "sources:"); names && before_first) {
      if (file.sources_line == 0) file.sources_line = line.number;
      AppendWords(*names, file.sources);
    }
  });
  file.expectations = ReadSourceVersion(std::move(name), bytes);
  return file;
}

// Nothing is compared here, so passed, failed and expected_failures stay 0.
TestOutcome CheckExpectationFile(const ExpectationFile& file, const TestWarnings& warnings) {
  ExpectationCheck check(file, warnings);
  check.CheckFile();
  return check.Take();
}

TestOutcome CheckExpectations(const ExpectationFile& file, std::span<const Version> sources,
                              const TestWarnings& warnings) {
  ExpectationCheck check(file, warnings);
  check.CheckFile();
  check.CheckAgainst(sources);
  return check.Take();
}

// The first two counts are shown even at 0: 4 passed, 1 expected failure and 2 warnings give "4
// passed, 0 failed, 1 failed as expected, 2 warnings".
std::string TestSummary(const TestTally& tally) {
  std::string summary =
      std::to_string(tally.passed) + " passed, " + std::to_string(tally.failed) + " failed";
  if (tally.expected_failures > 0) {
    summary += ", " + std::to_string(tally.expected_failures) + " failed as expected";
  }
  if (tally.errors > 0) summary += ", " + Counted(tally.errors, "error", "errors");
  if (tally.warnings > 0) summary += ", " + Counted(tally.warnings, "warning", "warnings");
  return summary;
}

}  // namespace syllabra
