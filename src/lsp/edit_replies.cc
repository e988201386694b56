/*
 * Builds the text edits that formatting and quick fixes send to the client. Both work on the
 * document's bytes and lines as last refreshed, turn byte columns into client ranges through
 * `ClientPositions`, and turn replacement text from Latin-1 into UTF-8. Nothing is changed in the
 * document itself; its text follows only when the editor reports the change.
 */
#include "lsp/edit_replies.h"

#include <string_view>

#include "compiler/rule_grammar.h"
#include "lsp/document_diagnostics.h"
#include "lsp/document_positions.h"
#include "text/latin1.h"

namespace syllabra::lsp {
namespace {

// The deletion of line `line`, its line end with it.
TextEdit LineDeletion(const OpenDocument& document, const ClientPositions& positions,
                      std::size_t line) {
  const std::size_t next = line + 1 < document.text.line_count() ? document.text.LineStart(line + 1)
                                                                 : document.text.text().size();
  return {positions.Between(document.text.LineStart(line), next), ""};
}

}  // namespace

std::optional<std::vector<TextEdit>> FormattingEdits(
    const OpenDocument& document, PositionEncoding encoding, const FormatRunner& format,
    std::optional<std::pair<std::size_t, std::size_t>> lines) {
  const auto formatted = format(document.bytes);
  if (!formatted) return std::nullopt;
  const ClientPositions positions(document, encoding);
  // The formatter keeps every line, so line n stays line n.
  std::vector<std::string_view> new_lines;
  ForEachSourceLine(*formatted,
                    [&](const SourceTextLine& line) { new_lines.push_back(line.text); });
  std::vector<TextEdit> edits;
  // Both ends count. With no range given, `last` is one past the last line, and the loop's bound
  // on `new_lines` stops it in time.
  const std::size_t first = lines ? lines->first : 0;
  const std::size_t last = lines ? lines->second : document.lines.size();
  for (std::size_t line = first; line <= last && line < new_lines.size(); ++line) {
    // A Ctrl-Z and all after it stay as they are, and so does a line
    // that holds a character that is no byte: the formatter saw it as "?".
    const std::string_view old_line =
        std::string_view(document.lines[line]).substr(0, document.lines[line].find(kEndOfFileMark));
    if (!AllBytes(document.text.Line(line)) || new_lines[line] == old_line) continue;
    // The range ends where `old_line` does, so what was cut off at the end-of-file mark is not
    // replaced.
    edits.push_back({positions.OnLine(line, 0, old_line.size()), Latin1AsUtf8(new_lines[line])});
  }
  return edits;
}

std::vector<CodeAction> CodeActionsOf(const std::string& uri, const OpenDocument& document,
                                      PositionEncoding encoding, std::size_t first,
                                      std::size_t last, const FixJudge& fix_fits) {
  const ClientPositions positions(document, encoding);
  std::vector<CodeAction> actions;
  std::vector<TextEdit> all_fixes;
  // A fix writes more; where all of them fit together, each fits alone.
  const std::vector<Finding>& findings = document.checked.findings;
  const bool all_fit = fix_fits(document.bytes, WithFixes(document.bytes, findings));
  // A fix is judged alone only where all of them together are too much, which spares a `fix_fits`
  // call for each finding in the usual case.
  const auto fits = [&](const Finding& finding) {
    return all_fit || fix_fits(document.bytes, WithFixes(document.bytes, {finding}));
  };
  for (const Finding& finding : findings) {
    if (finding.line == 0 || finding.line - 1 >= document.lines.size()) continue;
    const std::size_t line = finding.line - 1;
    const bool asked = line >= first && line <= last;
    const std::vector<Diagnostic> diagnostics = {DiagnosticOf(uri, document, positions, finding)};
    // A fix outside the asked lines can serve only the fix of everything, which needs `all_fit`,
    // so it is not judged alone.
    if (finding.fix && (asked ? fits(finding) : all_fit)) {
      const TextEdit edit = {
          positions.OnLine(line, finding.fix->range.start, finding.fix->range.end),
          Latin1AsUtf8(finding.fix->text)};
      // Gathered from the whole document, not just the asked lines, so the action below may be
      // offered even where no finding stands on them.
      all_fixes.push_back(edit);
      if (asked) {
        const std::string title =
            finding.fix_title.empty() ? "Write \"" + finding.fix->text + "\"" : finding.fix_title;
        actions.push_back({Latin1AsUtf8(title), "quickfix", true, diagnostics, uri, {edit}});
      }
    }
    if (finding.exact_duplicate && asked) {
      actions.push_back({"Delete the rule given again",
                         "quickfix",
                         false,
                         diagnostics,
                         uri,
                         {LineDeletion(document, positions, line)}});
    }
  }
  if (!all_fixes.empty() && all_fit) {
    actions.push_back({"Fix every rule where the fix is certain", "source.fixAll", false,
                       std::nullopt, uri, std::move(all_fixes)});
  }
  return actions;
}

}  // namespace syllabra::lsp
