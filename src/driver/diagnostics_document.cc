#include "driver/diagnostics_document.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "driver/package_version.h"
#include "object/object_layout.h"
#include "text/hex_digits.h"
#include "text/latin1.h"
#include "text/limits.h"
#include "text/terminal_text.h"

namespace syllabra {
namespace {

using Json = nlohmann::json;

// A place as gcc writes it; columns are 1-based bytes.
Json GccPlace(const std::string& file, std::size_t line, std::size_t column) {
  // Columns here are bytes, so the three column keys carry one number; no display width is
  // measured.
  return {{"file", Utf8WithHexEscapes(file)},
          {"line", line},
          {"column", column},
          {"display-column", column},
          {"byte-column", column}};
}

Json GccLocation(const std::string& file, const Finding& finding) {
  // The caret never stands before the range, even where the finding has no column: column 0 with
  // the range 4 to 6 gives caret 5, start 5 and finish 6.
  const std::size_t caret = std::max<std::size_t>(finding.column, finding.range.start + 1);
  Json location = {{"caret", GccPlace(file, finding.line, caret)}};
  if (finding.range.end > finding.range.start) {
    location["start"] = GccPlace(file, finding.line, finding.range.start + 1);
    location["finish"] = GccPlace(file, finding.line, finding.range.end);  // the last byte
  }
  return location;
}

// A finding's message: a rule's bytes in it are the synthesizer's
// characters, but the findings of a whole file quote file names.
std::string MessageOf(const Finding& finding) {
  const bool of_names =
      finding.code == kUnreadableCode || finding.code == NameOf(WarningKind::kAmbiguousCase);
  return of_names ? Utf8WithHexEscapes(finding.message) : Latin1AsUtf8(finding.message);
}

Json SarifRegion(std::size_t line, std::size_t start, std::size_t end) {
  Json region = {{"startLine", std::max<std::size_t>(line, 1)}};
  if (line != 0 && end > start) {
    region["startColumn"] = start + 1;
    region["endLine"] = line;
    region["endColumn"] = end + 1;  // the column after the last byte
  }
  return region;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The bytes of `path` as a URI's path: each separator "/", every byte but
// the unreserved ones percent-encoded, so that no ":" of a relative name
// reads as a scheme and a name's own bytes above 127 name the same file.
std::string UriPath(std::string_view path, const PathSyntax& syntax) {
  std::string uri;
  for (const char c : path) {
    // A plain char may be signed; the cast keeps a byte above 127 positive for the range tests and
    // the hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (syntax.separators.find(c) != std::string_view::npos) {
      uri += '/';
    } else if (IsUnreserved(byte)) {
      uri += c;
    } else {
      uri += '%';
      AppendHexDigits(uri, byte);
    }
  }
  return uri;
}

Json SarifLocation(const std::string& uri, std::size_t line, std::size_t start, std::size_t end) {
  return {{"physicalLocation",
           {{"artifactLocation", {{"uri", uri}}}, {"region", SarifRegion(line, start, end)}}}};
}

}  // namespace

std::string_view FindingKindDescription(std::string_view code) {
  // The table below holds views of these two strings, so they are static too and must be declared
  // before it. The view returned therefore stays valid after the call.
  static const std::string kRuleLimit = "More than " + MostRulesWords() + " rules in one source";
  static const std::string kTextStore =
      "Rules that no longer fit in the synthesizer's text store of " + TextStoreWords();
  // One row a code that a finding of --check, --test or --diff can carry.
  static const std::pair<std::string_view, std::string_view> kDescriptions[] = {
      {"closing-before-opening", "A \")\" before any \"(\""},
      {"second-opening-bracket", "A second \"(\": a rule has one part in brackets"},
      {"second-closing-bracket", "A second \")\": a rule has one part in brackets"},
      {"unclosed-bracket", "A \"(\" that no \")\" closes"},
      {"no-bracket", "A rule without the \"(\" and \")\" around the letters it pronounces"},
      {"no-separator", "No \"=\" after the \")\": the pronunciation part is missing"},
      {"unknown-phoneme", "Two letters of a pronunciation that name no phoneme"},
      {"lone-letter", "A C, J, Q or X standing alone in a pronunciation"},
      {"rule-limit", kRuleLimit},
      {"text-store", kTextStore},
      {"unreadable", "A file that cannot be read"},
      {"duplicate-rule", "A rule that repeats an earlier one"},
      {"conflicting-rule", "A pattern part given a second, different pronunciation"},
      {"byte-order-mark", "A UTF-8 byte order mark, read as part of the first line"},
      {"ambiguous-case", "A source name that stands for several files differing only in case"},
      {"object-file", "A place where an object file is not what compile writes"},
      {"no-rule", "An expectation whose pattern no rule of the sources has"},
      {"pronounced-otherwise", "A rule that compiles to other codes than its expectation's"},
      {"unexpected-pass", "An expectation marked to fail whose rules compile to its codes"},
      {"several-rules", "An expectation whose pattern more rules of the sources than one have"},
      {"duplicate-expectation", "A second expectation for one pattern"},
      {"layout", "Two object files of different layouts"},
      {"foreign-record", "The \"18G\" record in one autoload file and not the other"},
      {"removed", "A rule of the old version only"},
      {"added", "A rule of the new version only"},
      {"changed", "A rule of both versions, pronounced otherwise"},
      {"moved", "A rule of both versions, in another order among the rules they share"},
  };
  for (const auto& [kind, description] : kDescriptions) {
    if (kind == code) return description;
  }
  // An unknown code gives an empty text, and SarifLog then leaves out the shortDescription.
  return {};
}

std::string SarifUri(std::string_view file, const PathSyntax& syntax) {
  // A drive needs a separator after its colon: "C:\a" is rooted, but "C:a" is relative to the
  // current directory of that drive and falls through to UriPath.
  const bool drive = syntax.drive_letters && file.size() >= 3 &&
                     ((file[0] >= 'A' && file[0] <= 'Z') || (file[0] >= 'a' && file[0] <= 'z')) &&
                     file[1] == ':' && syntax.separators.find(file[2]) != std::string_view::npos;
  // A rooted name is a file URI of this machine; any other stays a
  // reference relative to where the run was started.
  if (drive) return "file:///" + std::string(1, file[0]) + ":" + UriPath(file.substr(2), syntax);
  if (!file.empty() && syntax.separators.find(file[0]) != std::string_view::npos) {
    return "file://" + UriPath(file, syntax);
  }
  return UriPath(file, syntax);
}

std::string JsonDiagnostics(const std::vector<FileFinding>& findings) {
  Json document = Json::array();
  for (const auto& [file, finding] : findings) {
    Json diagnostic = {{"kind", SeverityWord(finding.severity)}, {"message", MessageOf(finding)}};
    // The option names the switch behind a warning, as gcc does, so an error or a note gets no
    // such key.
    if (finding.severity == Severity::kWarning) diagnostic["option"] = "-W" + finding.code;
    diagnostic["code"] = finding.code;
    // Json::array is spelled out because nlohmann/json turns a braced list of pairs that begin
    // with a string into an object. A finding about the whole file keeps the key, with an empty
    // array.
    diagnostic["locations"] =
        finding.line == 0 ? Json::array() : Json::array({GccLocation(file, finding)});
    Json children = Json::array();
    for (const FindingNote& note : finding.notes) {
      // A note of another file without a line is about that whole file.
      const bool elsewhere = !note.file.empty();
      // A note without file or line belongs to its finding's line. Where that is 0 as well, or the
      // note names another file without a line, its locations stay empty.
      const std::size_t line = note.line == 0 && !elsewhere ? finding.line : note.line;
      Json locations = Json::array();
      if (line != 0) {
        locations.push_back({{"caret", GccPlace(elsewhere ? note.file : file, line,
                                                std::max<std::size_t>(note.column, 1))}});
      }
      children.push_back({{"kind", "note"},
                          {"message", Latin1AsUtf8(note.message)},
                          {"locations", std::move(locations)}});
    }
    diagnostic["children"] = std::move(children);
    if (finding.fix) {
      // "next" is the column after the last replaced byte, unlike "finish" in GccLocation, which
      // is the last byte itself: the range 4 to 6 gives start 5 and next 7. An insertion, whose
      // range is empty, has the same column in both.
      diagnostic["fixits"] =
          Json::array({{{"start", GccPlace(file, finding.line, finding.fix->range.start + 1)},
                        {"next", GccPlace(file, finding.line, finding.fix->range.end + 1)},
                        {"string", Latin1AsUtf8(finding.fix->text)}}});
    }
    document.push_back(std::move(diagnostic));
  }
  // The document is one line, with characters beyond ASCII written as they are. A string that is
  // still not valid UTF-8 gets replacement characters; the library's default handler would throw
  // instead.
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string SarifLog(const std::vector<FileFinding>& findings, const PathSyntax& syntax) {
  std::map<std::string, std::size_t> rule_index;
  Json rules = Json::array();
  Json results = Json::array();
  for (const auto& [file, finding] : findings) {
    const std::string uri = SarifUri(file, syntax);
    // rules.size() is the place the new rule is about to take, and try_emplace leaves the entry of
    // a known code alone: findings with the codes a, b, a get the indices 0, 1, 0 and share two
    // rules. A new code must push exactly one rule below, or later indices would point at the
    // wrong rule.
    const auto [entry, is_new] = rule_index.try_emplace(finding.code, rules.size());
    // SARIF's levels are the words of the diagnostics: error, warning, note.
    if (is_new) {
      // The default level is that of the first finding with this code; each result states its own
      // level as well.
      Json rule = {{"id", finding.code},
                   {"defaultConfiguration", {{"level", SeverityWord(finding.severity)}}}};
      if (const std::string_view about = FindingKindDescription(finding.code); !about.empty()) {
        rule["shortDescription"] = {{"text", about}};
      }
      rules.push_back(std::move(rule));
    }
    Json result = {
        {"ruleId", finding.code},
        {"ruleIndex", entry->second},
        {"level", SeverityWord(finding.severity)},
        {"message", {{"text", MessageOf(finding)}}},
        {"locations",
         Json::array({SarifLocation(uri, finding.line, finding.range.start, finding.range.end)})}};
    Json related = Json::array();
    for (const FindingNote& note : finding.notes) {
      const bool elsewhere = !note.file.empty();
      const std::size_t line = note.line == 0 && !elsewhere ? finding.line : note.line;
      Json location = SarifLocation(elsewhere ? SarifUri(note.file, syntax) : uri, line, 0, 0);
      location["message"] = {{"text", Latin1AsUtf8(note.message)}};
      related.push_back(std::move(location));
    }
    // The key is left out when there are no notes, while JsonDiagnostics writes its "children"
    // even when empty.
    if (!related.empty()) result["relatedLocations"] = std::move(related);
    if (finding.fix) {
      // A fix without a title is described by what it writes: the text "AE" gives the description
      // write "AE". The lists are wrapped in Json::array even with one element, since SARIF wants
      // arrays there.
      result["fixes"] = Json::array(
          {{{"description",
             {{"text",
               Latin1AsUtf8(finding.fix_title.empty() ? "write \"" + finding.fix->text + "\""
                                                      : finding.fix_title)}}},
            {"artifactChanges",
             Json::array({{{"artifactLocation", {{"uri", uri}}},
                           {"replacements",
                            Json::array({{{"deletedRegion",
                                           SarifRegion(finding.line, finding.fix->range.start,
                                                       finding.fix->range.end)},
                                          {"insertedContent",
                                           {{"text", Latin1AsUtf8(finding.fix->text)}}}}})}}})}}});
    }
    results.push_back(std::move(result));
  }
  // Built after the loop because it copies the rules, which can grow until the last finding is
  // seen.
  const Json driver = {{"name", "compile"},
                       // The manual page, named as systemd's units name theirs.
                       {"informationUri", "man:compile(1)"},
                       {"version", PackageVersion()},
                       {"rules", rules}};
  const Json log = {
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
      {"version", "2.1.0"},
      {"runs", Json::array({{{"tool", {{"driver", driver}}}, {"results", results}}})}};
  return log.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

Json VersionJson(const Version& version) {
  // Indexed by the enumerator's value, so the words must keep the order of VersionKind, and a new
  // kind needs its word here.
  constexpr std::string_view kKinds[] = {"empty", "source", "object"};
  Json json = {{"file", Latin1AsUtf8(version.name)},
               {"kind", kKinds[static_cast<int>(version.kind)]}};
  if (version.kind == VersionKind::kObject) {
    json["layout"] = LayoutName(version.layout);
    json["foreign_record"] = version.foreign_record;
  }
  return json;
}

Json RuleJson(const Version& version, const VersionRule& rule) {
  Json json = {{"file", Latin1AsUtf8(version.name)}, {"rule", rule.number}};
  // A rule of a source is placed by its line, any other by its offset, so a reader finds exactly
  // one of the two keys.
  if (version.kind == VersionKind::kSource) {
    json["line"] = rule.line;
  } else {
    json["offset"] = rule.offset;
  }
  json["text"] = Latin1AsUtf8(rule.readable);
  json["pattern"] = Latin1AsUtf8(rule.ReadablePattern());
  json["pronunciation"] = Latin1AsUtf8(rule.ReadablePronunciation());
  return json;
}

}  // namespace

std::string ChangesDocument(const Version& old_version, const Version& new_version,
                            const std::vector<RuleChange>& changes) {
  Json list = Json::array();
  for (const RuleChange& change : changes) {
    Json json = {{"kind", ChangeKindName(change.kind)},
                 {"text", Latin1AsUtf8(ChangeLine(change, old_version, new_version))}};
    // What "old" and "new" hold depends on the kind of change: the framing's text for a layout, a
    // boolean for the foreign record, where just "yes" counts as true, and otherwise the rule of
    // that side.
    if (change.kind == ChangeKind::kLayout) {
      json["old"] = change.old_framing;
      json["new"] = change.new_framing;
    } else if (change.kind == ChangeKind::kForeignRecord) {
      json["old"] = change.old_framing == "yes";
      json["new"] = change.new_framing == "yes";
    }
    // A null pointer means that the change has no rule on that side, and its key is left out.
    if (change.old_rule != nullptr) json["old"] = RuleJson(old_version, *change.old_rule);
    if (change.new_rule != nullptr) json["new"] = RuleJson(new_version, *change.new_rule);
    if (change.kind == ChangeKind::kChanged) json["moved"] = change.moved;
    if (change.same_pattern != nullptr) {
      // For a removed rule the one with the same pattern is a rule of the old version, for any
      // other change one of the new. The choice matters because RuleJson takes the file name from
      // the version, and its kind decides between line and offset.
      const Version& version = change.kind == ChangeKind::kRemoved ? old_version : new_version;
      json["same_pattern"] = RuleJson(version, *change.same_pattern);
    }
    list.push_back(std::move(json));
  }
  const Json document = {
      {"old", VersionJson(old_version)}, {"new", VersionJson(new_version)}, {"changes", list}};
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FindingsDocument(DiagnosticsFormat format, const std::vector<FileFinding>& findings,
                             const PathSyntax& syntax) {
  // The path syntax serves SARIF's URIs; the gcc form writes file names and needs none. Any format
  // but kJson ends as SARIF.
  return format == DiagnosticsFormat::kJson ? JsonDiagnostics(findings)
                                            : SarifLog(findings, syntax);
}

std::string FileFindingDiagnostic(const FileFinding& finding, DiagnosticStyle style) {
  const Finding& found = finding.finding;
  if (found.line != 0) return FindingDiagnostic(found, finding.file, style);
  // An unreadable file is reported under the program's name; any other finding about a whole file
  // begins with the name of that file.
  const std::string_view place = found.code == kUnreadableCode ? kProgramName : finding.file;
  return DiagnosticLine(place, found.severity, found.message, style);
}

Finding UnreadableFinding(const FatalError& error, InputFileKind input) {
  Finding finding;
  // Just the code and the message are set; the rest stays as a new Finding has it. This code makes
  // MessageOf treat the message as one that quotes file names, and FileFindingDiagnostic put the
  // program's name first.
  finding.code = kUnreadableCode;
  finding.message = FatalErrorMessage(error, {}, input);
  return finding;
}

}  // namespace syllabra
