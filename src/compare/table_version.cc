#include "compare/table_version.h"

#include <algorithm>
#include <utility>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/list_rule.h"
#include "compiler/rule_grammar.h"
#include "compiler/rule_syntax_error.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/source_place.h"
#include "object/object_layout.h"
#include "object/object_listing.h"

namespace syllabra {
namespace {

// The readable form of `rule.compiled`, where the lister can write it,
// else its shortest form, where a rule of many single letters would not
// fit in the text store written readably, else the rule as written.
void ListReadable(VersionRule& rule) {
  for (const ListingStyle style : {ListingStyle::kReadable, ListingStyle::kShortest}) {
    ListedRule listed = ListRule(rule.compiled, style);
    if (!listed.source) continue;
    rule.readable = std::move(*listed.source);
    rule.foreign = listed.foreign_characters;
    return;
  }
  rule.readable = rule.written;
  rule.foreign = ScanBrackets(rule.written).foreign;
}

void ReadSource(Version& version, std::string_view bytes) {
  std::string buffer;
  ForEachSourceLine(bytes, [&](const SourceTextLine& line) {
    if (!IsRuleLine(line.text)) return;
    VersionRule rule;
    rule.number = version.rules.size() + 1;
    rule.line = line.number;
    rule.written = line.text;
    CompileContext context;
    context.current_exception_index = static_cast<int>(rule.number - 1);
    context.place = {version.name, line.number};
    // Each rule in a store of its own: a version is compared by its rules,
    // whatever the names or the other rules of a run would leave room for.
    TextStore store;
    try {
      const RuleCompiled outcome = CompileExceptionOrFault(line.text, buffer, context, store);
      if (outcome.fault) {
        version.problems.push_back(
            SyntaxErrorFinding(SyntaxErrorOf(line.text, *outcome.fault, context)));
        return;
      }
      rule.compiled = outcome.compiled;
    } catch (const FatalError& error) {
      Finding finding;
      finding.code = "text-store";
      finding.line = line.number;
      finding.range = {0, line.text.size()};
      // The sentence of a rule that does not fit on its own.
      finding.message = LimitMessage(error.number(), {kCommandLineFile, line.number});
      version.problems.push_back(std::move(finding));
      return;
    }
    ListReadable(rule);
    version.rules.push_back(std::move(rule));
  });
}

// A place of the file that is not what compile writes, at its byte offset.
Finding ObjectFileProblem(std::size_t offset, const std::string& text) {
  Finding finding;
  finding.code = "object-file";
  finding.message = "offset " + std::to_string(offset) + ": " + text;
  return finding;
}

void ReadObject(Version& version, std::string_view bytes) {
  // A record is a rule when it lists in the shortest form, which fits in
  // the text store wherever the readable one does.
  const ObjectListing listing = ListObjectFile(version.name, bytes, true, ListingStyle::kShortest);
  for (const ListingProblem& problem : listing.problems) {
    version.problems.push_back(ObjectFileProblem(problem.offset, problem.text));
  }
  const auto is_rule = [](std::string_view record) {
    return ListRule(record, ListingStyle::kShortest).source.has_value();
  };
  const ObjectContents contents = ReadObjectBytes(bytes, true, is_rule);
  version.layout = contents.layout;
  version.foreign_record = contents.foreign_record;
  for (const ObjectRecord& record : contents.records) {
    if (!record.ended || !is_rule(record.bytes)) continue;
    VersionRule rule;
    rule.number = version.rules.size() + 1;
    rule.offset = record.offset;
    rule.compiled = record.bytes;
    ListReadable(rule);
    rule.written = rule.readable;
    version.rules.push_back(std::move(rule));
  }
}

}  // namespace

std::string_view VersionRule::Pattern() const {
  const std::string_view text = compiled;
  return text.substr(0, text.find(kSeparatorMark));
}

std::string_view VersionRule::Codes() const {
  const std::string_view text = compiled;
  const std::size_t mark = text.find(kSeparatorMark);
  if (mark == std::string_view::npos) return {};
  return text.substr(mark + 1, text.size() - mark - 2);
}

std::string_view VersionRule::ReadablePattern() const {
  const std::string_view text = readable;
  return text.substr(0, text.rfind(kSeparator));
}

std::string_view VersionRule::ReadablePronunciation() const {
  const std::string_view text = readable;
  const std::size_t separator = text.rfind(kSeparator);
  return separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
}

std::string VersionRule::PronunciationShown() const {
  const std::string_view pronunciation = ReadablePronunciation();
  return pronunciation.empty() ? "nothing" : std::string(pronunciation);
}

bool Version::AnyForeign() const {
  return std::any_of(rules.begin(), rules.end(),
                     [](const VersionRule& rule) { return rule.foreign; });
}

Version ReadSourceVersion(std::string name, std::string_view bytes) {
  Version version;
  version.name = std::move(name);
  version.kind = VersionKind::kSource;
  ReadSource(version, bytes);
  return version;
}

Version ReadVersion(std::string name, std::string_view bytes) {
  Version version;
  version.name = std::move(name);
  if (bytes.empty()) return version;
  if (IsSourceText(bytes)) {
    version.kind = VersionKind::kSource;
    ReadSource(version, bytes);
  } else {
    version.kind = VersionKind::kObject;
    ReadObject(version, bytes);
  }
  return version;
}

}  // namespace syllabra
