#include "lsp/document_diagnostics.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "lsp/file_uri.h"
#include "lsp/protocol_channel.h"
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

Diagnostic NotAByte(const Range& range) {
  return {range,        DiagnosticSeverity::kError,
          "not-a-byte", "this character is no byte of the synthesizer's character set",
          {},           false};
}

// Takes out the findings that compare a rule holding a character that is
// no byte, with what says which earlier finding each is.
void DropStandInComparisons(OpenDocument& document) {
  std::vector<Finding>& findings = document.checked.findings;
  std::vector<std::size_t>& earlier = document.checked.earlier;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (ComparesAStandIn(document.text, findings[i])) continue;
    if (kept != i) {
      findings[kept] = std::move(findings[i]);
      if (i < earlier.size()) earlier[kept] = earlier[i];
    }
    ++kept;
  }
  findings.resize(kept);
  if (earlier.size() > kept) earlier.resize(kept);
}

// Whether every line that the diagnostic of `finding` names stands as it
// stood at the last publish, unmoved: none of the lines made again.
bool LinesStand(const OpenDocument& document, const Finding& finding) {
  const LineSpan& span = document.refreshed;
  const auto stands = [&](std::size_t line) {
    const std::size_t index = line == 0 ? 0 : line - 1;
    return index < span.first || (index >= span.first + span.added && span.removed == span.added);
  };
  return stands(finding.line) &&
         std::all_of(finding.notes.begin(), finding.notes.end(),
                     [&](const FindingNote& note) { return note.line == 0 || stands(note.line); });
}

// What the diagnostic of `finding` is made of, as a key: every field that
// DiagnosticOf reads, and the lines whose positions it gives.
void WrittenKey(std::string& key, const OpenDocument& document, PositionEncoding encoding,
                const Finding& finding) {
  constexpr char kApart = '\x1F';  // stands in no message
  const auto add_number = [&key](std::size_t number) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    key.append(digits, written.ptr);
    key += kApart;
  };
  // A line 0, of the whole file, is shown at the first.
  const auto add_line = [&](std::size_t line) {
    const std::size_t index = line == 0 ? 0 : line - 1;
    if (index < document.lines.size()) {
      key += '+';
      key += document.lines[index];
    }
    key += kApart;
  };
  key.clear();
  key += encoding == PositionEncoding::kUtf8 ? '8' : '6';
  key += finding.severity == Severity::kError ? 'E' : 'W';
  key += finding.exact_duplicate ? 'D' : '-';
  key += finding.code;
  key += kApart;
  key += finding.message;
  key += kApart;
  add_number(finding.line);
  add_number(finding.range.start);
  add_number(finding.range.end);
  add_line(finding.line);
  for (const FindingNote& note : finding.notes) {
    key += note.message;
    key += kApart;
    add_number(note.line);
    if (note.line != finding.line) add_line(note.line);
  }
}

}  // namespace

PublishedDiagnostics CheckDocument(const std::string& uri, OpenDocument& document,
                                   PositionEncoding encoding, const PathSyntax& paths,
                                   const DocumentChecks& check) {
  const ClientPositions positions(document, encoding);
  PublishedDiagnostics published{uri, document.version, {}};
  for (const Range& range : positions.CharacterRanges(document.not_bytes)) {
    published.Add(DiagnosticJson(NotAByte(range)));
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
  // The findings given back, to be used again where they stand: as many
  // as were written last time where each was.
  std::vector<OpenDocument::WrittenDiagnostic> last = std::exchange(document.written, {});
  const bool last_aligned = last.size() == document.checked.findings.size();
  document.checked = document.kept ? document.kept->Check(std::move(document.checked.findings))
                                   : check.whole(name, document.bytes);
  DropStandInComparisons(document);
  // Where every character is a byte, a finding's diagnostic is made of
  // the finding and the lines it names alone, so one that stands as it
  // stood is written as it was: the very finding of the last check, where
  // the check used it again and its lines are not the change's, else one
  // made of the same. A change leaves them in order, but for those of its
  // own lines: each is looked for where the last one found was, and one
  // further.
  const bool keeps_written = document.not_bytes.empty();
  const std::vector<std::size_t>& earlier = document.checked.earlier;
  std::size_t next = 0;
  std::string key;
  published.diagnostics.reserve(document.published_size);
  for (std::size_t i = 0; i < document.checked.findings.size(); ++i) {
    const Finding& finding = document.checked.findings[i];
    if (!keeps_written) {
      published.Add(DiagnosticJson(DiagnosticOf(uri, document, positions, finding)));
      continue;
    }
    const std::size_t was = i < earlier.size() ? earlier[i] : kNoEarlierFinding;
    if (last_aligned && was != kNoEarlierFinding && !last[was].json.empty() &&
        LinesStand(document, finding)) {
      next = was + 1;
      document.written.push_back(std::move(last[was]));
      published.Add(document.written.back().json);
      continue;
    }
    WrittenKey(key, document, encoding, finding);
    OpenDocument::WrittenDiagnostic* found = nullptr;
    for (std::size_t at = next; at < last.size() && at < next + 2; ++at) {
      if (!last[at].json.empty() && last[at].key == key) {
        found = &last[at];
        next = at + 1;
        break;
      }
    }
    if (found != nullptr) {
      document.written.push_back(std::move(*found));
    } else {
      document.written.push_back(
          {key, DiagnosticJson(DiagnosticOf(uri, document, positions, finding))});
    }
    published.Add(document.written.back().json);
  }
  document.published_size = published.diagnostics.size();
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
