#include "object/object_listing.h"

#include <algorithm>
#include <optional>

#include "compiler/rule_grammar.h"
#include "object/file_kinds.h"
#include "platform/path_syntax.h"
#include "source/exception_table.h"
#include "text/hex_digits.h"
#include "text/line_end.h"

namespace syllabra {
namespace {

constexpr std::size_t kHexBytesPerLine = 16;
// A longer piece is no record compile writes; its start shows what it is.
constexpr std::size_t kHexBytesShown = 512;

// Bytes that would end a comment line, or the file, for the source loader.
std::string Printable(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (EndsALine(c)) c = '?';
  }
  return line;
}

std::string LayoutName(const ObjectContents& contents) {
  const ObjectLayout layout = contents.layout;
  if (!contents.end_seen) {
    return layout.autoload_mode ? "autoload, end not read" : "plain or chained, end not read";
  }
  return std::string(LayoutName(layout));
}

// A name that compile's own command line passes on as one file name.
bool UsableName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.front() == '/') return false;
  return name.find_first_of(" \t,(") == std::string_view::npos &&
         std::none_of(name.begin(), name.end(), EndsALine);
}

void AppendHex(std::string& text, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); i += kHexBytesPerLine) {
    text += ";  ";
    for (const char c : bytes.substr(i, kHexBytesPerLine)) {
      const auto value = static_cast<unsigned char>(c);
      text += ' ';
      AppendHexDigits(text, value);
    }
    text += kLineEnd;
  }
}

// A record or other bytes that cannot be written back: a comment line that
// says why, then its bytes in hex.
void AppendUnlisted(std::string& text, std::size_t offset, std::string_view why,
                    std::string_view bytes) {
  text += "; offset " + std::to_string(offset) + ", " + std::to_string(bytes.size()) +
          (bytes.size() == 1 ? " byte" : " bytes") + " not listed: ";
  text += Printable(why);
  text += kLineEnd;
  AppendHex(text, bytes.substr(0, kHexBytesShown));
  if (bytes.size() > kHexBytesShown) {
    text += ";   ... " + std::to_string(bytes.size() - kHexBytesShown) + " bytes more";
    text += kLineEnd;
  }
}

// Writes each record of `contents` onto the listing's body: a rule as its
// source line, anything else as a comment and hex. Gives the offset of the
// first rule that turns on foreign characters, if one does.
std::optional<std::size_t> ListRecords(const ObjectContents& contents, ListingStyle style,
                                       ObjectListing& listing) {
  std::string& body = listing.body;
  std::optional<std::size_t> foreign_rule;
  std::size_t record_number = 0;
  for (const ObjectRecord& record : contents.records) {
    ++record_number;
    if (record_number == ExceptionTable::kSlotCount + 1) {
      listing.problems.push_back({record.offset, "more than " +
                                                     std::to_string(ExceptionTable::kSlotCount) +
                                                     " records, the most rules a table holds"});
    }
    if (!record.ended) {
      // A record cut off where the lister stopped reading is reported there.
      const std::string why = contents.end_seen
                                  ? "record runs to the end of the file without its CR"
                                  : "record goes on past the bytes read";
      if (contents.end_seen) {
        listing.problems.push_back({record.offset + record.bytes.size(), why});
      }
      AppendUnlisted(body, record.offset, why, record.bytes);
      continue;
    }
    const ListedRule listed = ListRule(record.bytes, style);
    if (!listed.source) {
      listing.problems.push_back({record.offset + listed.problem_position, listed.problem});
      AppendUnlisted(body, record.offset, listed.problem, record.bytes);
      continue;
    }
    if (listed.foreign_characters && !foreign_rule) foreign_rule = record.offset;
    body += *listed.source;
    body += kLineEnd;
    ++listing.rule_count;
  }
  if (!contents.trailing.empty()) {
    AppendUnlisted(body, contents.trailing_offset, contents.trailing_problem, contents.trailing);
  }
  return foreign_rule;
}

// The "18G" command stands exactly when a rule turns foreign characters on.
void CheckForeignRecord(const ObjectContents& contents, std::optional<std::size_t> foreign_rule,
                        std::vector<ListingProblem>& problems) {
  if (!contents.layout.autoload_mode || !contents.end_seen) return;
  if (contents.foreign_record && !foreign_rule) {
    problems.push_back({contents.foreign_record_offset,
                        "the \"18G\" record stands, but no rule holds a byte above 127 before its "
                        "pronunciation"});
  } else if (!contents.foreign_record && foreign_rule) {
    problems.push_back(
        {*foreign_rule,
         "the rule holds a byte above 127 before its pronunciation, but the file lacks the "
         "\"18G\" record"});
  }
}

// The ";" lines before the rules: the file, its layout and rules, and the
// command that rebuilds it.
std::string ListingHeader(std::string_view name, const ObjectContents& contents,
                          const ObjectListing& listing) {
  std::string header;
  const auto line = [&header](const std::string& text) {
    header += "; ";
    header += text;
    header += kLineEnd;
  };
  // The last part of the name only: a listing of the same file elsewhere,
  // such as the copy git hands a textconv command, reads the same.
  line(Printable(BaseName(name)) + ": object file listed by compile --list");
  line("layout: " + LayoutName(contents));
  std::string rules = "rules: " + std::to_string(listing.rule_count);
  if (listing.rule_count != contents.records.size()) {
    const std::size_t unlisted = contents.records.size() - listing.rule_count;
    rules += ", and " + std::to_string(unlisted) +
             (unlisted == 1 ? " record that is no rule" : " records that are no rules");
  }
  line(rules);
  line(std::string("\"18G\" record (foreign characters): ") +
       (contents.foreign_record ? "yes" : "no"));
  line("rebuild: " + listing.rebuild.Text());
  if (listing.rebuild.AsksForObject()) {
    line("then press Enter at the object file prompt, which offers " + listing.rebuild.object);
  }
  return header;
}

}  // namespace

std::vector<std::string> RebuildCommand::Arguments() const {
  std::vector<std::string> words = {source};
  if (!AsksForObject()) words.push_back(object);
  if (layout.chain_mode) words.emplace_back("/C");
  if (layout.autoload_mode) words.emplace_back("/A");
  return words;
}

std::string RebuildCommand::Text() const {
  std::string text = "compile";
  for (const std::string& word : Arguments()) text += " " + word;
  return text;
}

std::string_view BaseName(std::string_view name) {
  // Either separator, whichever host the listed name comes from.
  constexpr PathSyntax kEitherSeparator{"/\\"};
  return name.substr(LastComponentStart(kEitherSeparator, name));
}

RebuildCommand RebuildCommandFor(std::string_view name, ObjectLayout layout) {
  const std::string listed(BaseName(name));
  std::string base = listed;
  if (!UsableName(base)) {
    base = layout.autoload_mode ? "table.exa" : layout.chain_mode ? "table.exh" : "table.exs";
  }
  const std::size_t dot = base.rfind('.');
  std::string stem = base.substr(0, dot);
  // The source must not take the object's own name.
  if (HasSourceExtension(base)) stem = base;
  RebuildCommand command{stem + ".exc", base, layout, listed};
  // The default object name: the source's up to its first dot, and the
  // extension of the later option, which the command puts last.
  if (command.AsksForObject()) {
    command.object = command.source.substr(0, command.source.find('.')) + ".EXA";
  }
  return command;
}

bool IsSourceText(std::string_view bytes) {
  // Up to a Ctrl-Z, no control byte but the line ends and the tab: every
  // piece of an object file's framing holds another, the autoload header
  // and the end mark among them.
  const std::string_view text = bytes.substr(0, bytes.find(kEndOfFileMark));
  const bool is_text = std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < ' ' && !EndsALine(c) && c != '\t';
  });
  if (!is_text) return false;
  // A chained object file holds no framing at all: its records, each ended
  // by a CR, are compiled rules, and none holds an "=" or is a comment.
  bool source_line = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = static_cast<std::size_t>(
        std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), EndsALine) -
        text.begin());
    const std::string_view line = text.substr(at, end - at);
    if (end < text.size() && text[end] == '\r' && ListRule(line, ListingStyle::kShortest).source) {
      return false;
    }
    if (line.starts_with(kCommentMark) || line.find(kSeparator) != std::string_view::npos) {
      source_line = true;
    }
    at = end + 1;
  }
  return source_line;
}

ObjectListing ListObjectFile(std::string_view name, std::string_view bytes, bool end_seen,
                             ListingStyle style) {
  ObjectListing listing;
  const auto is_rule = [style](std::string_view record) {
    return ListRule(record, style).source.has_value();
  };
  const ObjectContents contents = ReadObjectBytes(bytes, end_seen, is_rule);
  for (const ObjectProblem& problem : contents.problems) {
    listing.problems.push_back({problem.offset, problem.text});
  }
  const std::optional<std::size_t> foreign_rule = ListRecords(contents, style, listing);
  CheckForeignRecord(contents, foreign_rule, listing.problems);
  std::stable_sort(
      listing.problems.begin(), listing.problems.end(),
      [](const ListingProblem& a, const ListingProblem& b) { return a.offset < b.offset; });
  listing.rebuild = RebuildCommandFor(name, contents.layout);
  listing.header = ListingHeader(name, contents, listing);
  return listing;
}

}  // namespace syllabra
