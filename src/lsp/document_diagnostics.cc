#include "lsp/document_diagnostics.h"

#include <algorithm>

#include "lsp/file_uri.h"
#include "text/latin1.h"

namespace syllabra::lsp {
namespace {

// Whether `finding` compares two rules of which one holds a character
// that is no byte: the check saw it as "?", so rules or pattern parts
// that differ there could seem the same. Such a line has its error.
bool ComparesAStandIn(const TextDocument& text, const Finding& finding) {
  if (finding.code != NameOf(WarningKind::kDuplicateRule) &&
      finding.code != NameOf(WarningKind::kConflictingRule)) {
    return false;
  }
  const auto stands_in = [&text](std::size_t line) {
    return line != 0 && line <= text.line_count() && !AllBytes(text.Line(line - 1));
  };
  return stands_in(finding.line) ||
         std::any_of(finding.notes.begin(), finding.notes.end(),
                     [&](const FindingNote& note) { return stands_in(note.line); });
}

Diagnostic NotAByte(const ClientPositions& positions, std::size_t offset) {
  return {positions.Between(offset, offset + 1),
          DiagnosticSeverity::kError,
          "not-a-byte",
          "this character is no byte of the synthesizer's character set",
          {},
          false};
}

}  // namespace

PublishedDiagnostics CheckDocument(const std::string& uri, OpenDocument& document,
                                   PositionEncoding encoding, const PathSyntax& paths,
                                   const DocumentChecks& check) {
  const ClientPositions positions(document, encoding);
  PublishedDiagnostics published{uri, document.version, {}};
  for (const std::size_t offset : document.not_bytes) {
    published.diagnostics.push_back(NotAByte(positions, offset));
  }
  const std::string name = PathOfFileUri(uri, paths).value_or(uri);
  if (!document.kept_started) {
    document.kept_started = true;
    document.kept = check.kept(name);
    if (document.kept) document.kept->Replace(0, 0, document.lines, document.lines.size());
  } else if (document.kept) {
    const LineSpan& span = document.refreshed;
    document.kept->Replace(span.first, span.removed, document.lines, span.added);
  }
  document.checked = document.kept ? document.kept->Check() : check.whole(name, document.bytes);
  std::erase_if(document.checked.findings, [&document](const Finding& finding) {
    return ComparesAStandIn(document.text, finding);
  });
  for (const Finding& finding : document.checked.findings) {
    published.diagnostics.push_back(DiagnosticOf(uri, document, positions, finding));
  }
  return published;
}

Diagnostic DiagnosticOf(const std::string& uri, const OpenDocument& document,
                        const ClientPositions& positions, const Finding& finding) {
  const std::size_t line = finding.line == 0 ? 0 : finding.line - 1;
  const std::size_t length = line < document.lines.size() ? document.lines[line].size() : 0;
  Diagnostic diagnostic;
  if (line < document.lines.size()) {
    diagnostic.range = positions.OnLine(line, std::min(finding.range.start, length),
                                        std::min(finding.range.end, length));
  }
  std::string message = finding.message;
  for (const FindingNote& note : finding.notes) {
    message += "\nnote: " + note.message;
    const std::size_t note_line = note.line == 0 ? line : note.line - 1;
    if (note_line < document.lines.size()) {
      diagnostic.related.push_back(
          {positions.WholeLine(uri, note_line), Latin1AsUtf8(note.message)});
    }
  }
  diagnostic.severity = finding.severity == Severity::kError ? DiagnosticSeverity::kError
                                                             : DiagnosticSeverity::kWarning;
  diagnostic.code = finding.code;
  diagnostic.message = Latin1AsUtf8(message);
  diagnostic.unnecessary = finding.exact_duplicate;
  return diagnostic;
}

}  // namespace syllabra::lsp
