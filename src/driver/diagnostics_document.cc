#include "driver/diagnostics_document.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/hex_digits.h"
#include "base/latin1.h"
#include "driver/package_version.h"
#include "output/object_layout.h"

namespace syllabra {
namespace {

using Json = nlohmann::json;

// A place as gcc writes it; columns are 1-based bytes.
Json GccPlace(const std::string& file, std::size_t line, std::size_t column) {
  return {{"file", Latin1AsUtf8(file)},
          {"line", line},
          {"column", column},
          {"display-column", column},
          {"byte-column", column}};
}

Json GccLocation(const std::string& file, const Finding& finding) {
  const std::size_t caret = std::max<std::size_t>(finding.column, finding.range.start + 1);
  Json location = {{"caret", GccPlace(file, finding.line, caret)}};
  if (finding.range.end > finding.range.start) {
    location["start"] = GccPlace(file, finding.line, finding.range.start + 1);
    location["finish"] = GccPlace(file, finding.line, finding.range.end);  // the last byte
  }
  return location;
}

std::string MessageOf(const Finding& finding) { return Latin1AsUtf8(finding.message); }

// SARIF's level names are gcc's severity words.
std::string_view SarifLevel(Severity severity) { return SeverityWord(severity); }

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

std::string SarifUri(std::string_view file, const PathSyntax& syntax) {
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
    if (finding.severity == Severity::kWarning) diagnostic["option"] = "-W" + finding.code;
    diagnostic["code"] = finding.code;
    diagnostic["locations"] =
        finding.line == 0 ? Json::array() : Json::array({GccLocation(file, finding)});
    Json children = Json::array();
    for (const FindingNote& note : finding.notes) {
      // A note of another file without a line is about that whole file.
      const bool elsewhere = !note.file.empty();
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
      diagnostic["fixits"] =
          Json::array({{{"start", GccPlace(file, finding.line, finding.fix->range.start + 1)},
                        {"next", GccPlace(file, finding.line, finding.fix->range.end + 1)},
                        {"string", Latin1AsUtf8(finding.fix->text)}}});
    }
    document.push_back(std::move(diagnostic));
  }
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string SarifLog(const std::vector<FileFinding>& findings, const PathSyntax& syntax) {
  std::map<std::string, std::size_t> rule_index;
  Json rules = Json::array();
  Json results = Json::array();
  for (const auto& [file, finding] : findings) {
    const std::string uri = SarifUri(file, syntax);
    const auto [entry, is_new] = rule_index.try_emplace(finding.code, rules.size());
    if (is_new) {
      rules.push_back({{"id", finding.code},
                       {"defaultConfiguration", {{"level", SarifLevel(finding.severity)}}}});
    }
    Json result = {
        {"ruleId", finding.code},
        {"ruleIndex", entry->second},
        {"level", SarifLevel(finding.severity)},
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
    if (!related.empty()) result["relatedLocations"] = std::move(related);
    if (finding.fix) {
      result["fixes"] = Json::array(
          {{{"description", {{"text", Latin1AsUtf8("write \"" + finding.fix->text + "\"")}}},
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

// The code of a file that could not be read.
constexpr std::string_view kUnreadable = "unreadable";

Json VersionJson(const Version& version) {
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
    if (change.kind == ChangeKind::kLayout) {
      json["old"] = change.old_framing;
      json["new"] = change.new_framing;
    } else if (change.kind == ChangeKind::kForeignRecord) {
      json["old"] = change.old_framing == "yes";
      json["new"] = change.new_framing == "yes";
    }
    if (change.old_rule != nullptr) json["old"] = RuleJson(old_version, *change.old_rule);
    if (change.new_rule != nullptr) json["new"] = RuleJson(new_version, *change.new_rule);
    if (change.kind == ChangeKind::kChanged) json["moved"] = change.moved;
    if (change.same_pattern != nullptr) {
      const Version& version = change.kind == ChangeKind::kRemoved ? old_version : new_version;
      json["same_pattern"] = RuleJson(version, *change.same_pattern);
    }
    list.push_back(std::move(json));
  }
  const Json document = {
      {"old", VersionJson(old_version)}, {"new", VersionJson(new_version)}, {"changes", list}};
  return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<DiagnosticsFormat> DiagnosticsFormatFlag(std::string_view flag) {
  if (flag == "--diagnostics-format=text") return DiagnosticsFormat::kText;
  if (flag == "--diagnostics-format=json") return DiagnosticsFormat::kJson;
  if (flag == "--diagnostics-format=sarif") return DiagnosticsFormat::kSarif;
  return std::nullopt;
}

std::string FindingsDocument(DiagnosticsFormat format, const std::vector<FileFinding>& findings,
                             const PathSyntax& syntax) {
  return format == DiagnosticsFormat::kJson ? JsonDiagnostics(findings)
                                            : SarifLog(findings, syntax);
}

std::string FileFindingDiagnostic(const FileFinding& finding, DiagnosticStyle style) {
  const Finding& found = finding.finding;
  if (found.line != 0) return FindingDiagnostic(found, finding.file, style);
  const std::string_view place = found.code == kUnreadable ? kProgramName : finding.file;
  return DiagnosticLine(place, found.severity, found.message, style);
}

Finding UnreadableFinding(const FatalError& error, InputFileKind input) {
  Finding finding;
  finding.code = kUnreadable;
  finding.message = FatalErrorMessage(error, {}, input);
  return finding;
}

}  // namespace syllabra
