#ifndef COMPILE_CHECK_CHECK_SOURCE_H_
#define COMPILE_CHECK_CHECK_SOURCE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_store.h"
#include "check/finding.h"
#include "errors/diagnostic.h"
#include "platform/files.h"

namespace syllabra {

class FindingList;

// The check engine: a source loaded as a compile run loads it, every rule
// compiled on its own, every problem found rather than the first. It stops
// at nothing but a failure to read the source, which it raises.
class SourceChecker final {
 public:
  // `store` is charged as the run that the check stands for charges it
  // (the caller places the arguments and names there first); `file` names
  // the source in the findings.
  SourceChecker(TextStore& store, std::string file, const WarningSwitches& switches);
  ~SourceChecker();
  SourceChecker(const SourceChecker&) = delete;
  SourceChecker& operator=(const SourceChecker&) = delete;

  // Loads and checks the source `input`; the findings so far stand when it
  // raises.
  void Check(InputFile& input);

  // A warning of the caller's own, of the whole file.
  void Warn(WarningKind kind, std::string message);

  // What was found, in line order; the order of finding stands among the
  // findings of one line.
  std::vector<Finding> TakeFindings();

  int errors() const;
  std::size_t rule_count() const { return rule_count_; }
  // The bytes of the store in use once the rules were compiled, as in the
  // compile run the check stands for.
  std::size_t store_used() const { return store_used_; }
  // The "Total RAM used" of the compile run the check stands for, of the
  // rules that compiled: the run's own figure when none failed.
  int ram_used() const { return ram_used_; }
  int warnings() const;

 private:
  TextStore& store_;
  std::string file_;
  std::unique_ptr<FindingList> findings_;
  std::size_t rule_count_ = 0;
  std::size_t store_used_ = 0;
  int ram_used_ = 0;
};

// A source checked: what was found, and how much of the synthesizer's
// limits it takes: its rules, the bytes of the text store a compile run
// holds once the rules are compiled (its slot lists and file names among
// them), and the run's "Total RAM used", which it gives only when no error
// stops it.
struct CheckedSource {
  std::vector<Finding> findings;
  std::size_t rules = 0;
  std::size_t store_used = 0;
  int ram_used = 0;
  // False for a file that is checked but never compiled, such as a file of
  // expectations.
  bool is_source = true;
  // Where the check was given the findings of the one before: for each
  // finding, the number of the same finding among those, used again, or
  // kNoEarlierFinding; empty where none were given.
  std::vector<std::size_t> earlier;
};

// A certain fix as it was made in a source.
struct MadeFix {
  std::size_t line;
  std::size_t column;  // 1-based byte of the line where the edit begins
  std::string was;
  std::string now;
  std::string title;  // what a fix that changes more than its line changes
};

// `bytes` of a source with the certain fixes of `findings` (in line order)
// made: each an edit of its line, the lines cut as the loader cuts them.
// Adds each fix to `made`, if given.
std::string WithFixes(std::string_view bytes, const std::vector<Finding>& findings,
                      std::vector<MadeFix>* made = nullptr);

// The GNU diagnostic text of `finding` in the file `file`.
std::string FindingDiagnostic(const Finding& finding, std::string_view file, DiagnosticStyle style);
// The same, added to `out`.
void AppendFindingDiagnostic(std::string& out, const Finding& finding, std::string_view file,
                             DiagnosticStyle style);

}  // namespace syllabra

#endif  // COMPILE_CHECK_CHECK_SOURCE_H_
