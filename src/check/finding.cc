/*
 * Copies what a syntax error says into a finding that owns its texts, so that it can outlive the
 * error.
 */
#include "check/finding.h"

#include <utility>

namespace syllabra {

Finding SyntaxErrorFinding(const RuleSyntaxError& error) {
  Finding finding;
  finding.code = SyntaxErrorCode(error.reason());
  finding.line = error.place().line;
  finding.column = error.column();
  finding.range = SyntaxErrorRange(error);
  finding.message = SyntaxErrorMessage(error);
  finding.source_line = error.rule();
  if (std::string note = SyntaxErrorNote(error); !note.empty()) {
    // The last two fields stay empty: the note is about the finding's own line and file.
    finding.notes.push_back({error.place().line, error.column(), std::move(note), {}, {}});
  }
  finding.fix = SyntaxErrorFix(error);
  return finding;
}

}  // namespace syllabra
