#include "object/object_layout.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace syllabra {
namespace {

constexpr std::string_view kAutoloadHeader("\x0d\x1e", 2);
constexpr std::string_view kEndMark("\x1c\x00", 2);
constexpr std::string_view kForeignCommand(
    "\x01"
    "18G\x00",
    5);
constexpr std::string_view kLoadCommand("\x01L\x00", 3);
constexpr std::string_view kUnloadCommand("\x01U\x00", 3);
constexpr char kRuleEnd = '\r';

void AppendCommandRecord(std::string& bytes, std::string_view command) {
  bytes += '\x01';
  bytes += command;
  bytes += '\0';
}

bool EndsWith(std::string_view bytes, std::size_t start, std::size_t end, std::string_view piece) {
  return end - start >= piece.size() && bytes.substr(end - piece.size(), piece.size()) == piece;
}

// The first record start in [start, end) where the end of the file's framing
// seems to stand instead: a piece of `pieces` beginning a record that is no
// rule.
std::optional<std::size_t> FindEarlyEnd(std::string_view bytes, std::size_t start, std::size_t end,
                                        std::initializer_list<std::string_view> pieces,
                                        const RuleTest& is_rule) {
  std::size_t at = start;
  while (at < end) {
    const std::size_t cr = bytes.find(kRuleEnd, at);
    const bool ended = cr != std::string_view::npos && cr < end;
    const std::size_t record_end = ended ? cr : end;
    for (const std::string_view piece : pieces) {
      if (bytes.substr(at).starts_with(piece) &&
          (!ended || !is_rule(bytes.substr(at, record_end - at)))) {
        return at;
      }
    }
    at = record_end + 1;
  }
  return std::nullopt;
}

// Reads an object file's pieces in turn into `contents`: the framing at the
// start, the framing at the end, and the records between them.
class ObjectReader {
 public:
  ObjectReader(std::string_view bytes, const RuleTest& is_rule, ObjectContents& contents)
      : bytes_(bytes), is_rule_(is_rule), contents_(contents) {}

  // The header, as the writer puts it; no record can begin with its CR.
  // Gives where the records begin.
  std::size_t ReadHeader() {
    if (!bytes_.starts_with(kAutoloadHeader)) return 0;
    contents_.layout.autoload_mode = true;
    std::size_t start = kAutoloadHeader.size();
    if (bytes_.substr(start).starts_with(kForeignCommand)) {
      contents_.foreign_record = true;
      contents_.foreign_record_offset = start;
      start += kForeignCommand.size();
    }
    if (bytes_.substr(start).starts_with(kLoadCommand)) return start + kLoadCommand.size();
    Problem(start, "the load command (1, \"L\", 0) does not follow the autoload header");
    return start;
  }

  // The end of a whole file, as the writer puts it: the end mark unless
  // chained, then the unload command in the autoload layouts. A chained
  // file simply stops. Gives where the records end.
  std::size_t ReadEnd(std::size_t start) {
    const bool autoload = contents_.layout.autoload_mode;
    std::size_t end = bytes_.size();
    if (!EndsWith(bytes_, start, end, autoload ? kUnloadCommand : kEndMark)) {
      const std::optional<std::size_t> early_end =
          autoload ? FindEarlyEnd(bytes_, start, end, {kEndMark, kUnloadCommand}, is_rule_)
                   : FindEarlyEnd(bytes_, start, end, {kEndMark}, is_rule_);
      if (early_end) {
        ReadEarlyEnd(*early_end);
        return *early_end;
      }
    }
    if (autoload) {
      if (EndsWith(bytes_, start, end, kUnloadCommand)) {
        end -= kUnloadCommand.size();
      } else {
        Problem(end, "the file ends without the unload command (1, \"U\", 0)");
      }
    }
    contents_.layout.chain_mode = !EndsWith(bytes_, start, end, kEndMark);
    if (!contents_.layout.chain_mode) end -= kEndMark.size();
    return end;
  }

  // The records from `start` to `end`, each up to its CR; the last may
  // lack it.
  void ReadRecords(std::size_t start, std::size_t end) {
    for (std::size_t at = start; at < end;) {
      const std::size_t cr = bytes_.find(kRuleEnd, at);
      if (cr == std::string_view::npos || cr >= end) {
        contents_.records.push_back({at, bytes_.substr(at, end - at), false});
        return;
      }
      contents_.records.push_back({at, bytes_.substr(at, cr - at), true});
      at = cr + 1;
    }
  }

 private:
  // The end pieces read forwards from `at`, where the end stands before the
  // end of the file; the rest belongs to nothing.
  void ReadEarlyEnd(std::size_t at) {
    const bool autoload = contents_.layout.autoload_mode;
    contents_.layout.chain_mode = !bytes_.substr(at).starts_with(kEndMark);
    if (!contents_.layout.chain_mode) at += kEndMark.size();
    const bool unloaded = autoload && bytes_.substr(at).starts_with(kUnloadCommand);
    if (unloaded) at += kUnloadCommand.size();
    if (autoload && !unloaded) Problem(at, "the unload command (1, \"U\", 0) is missing");
    contents_.trailing_offset = at;
    contents_.trailing = bytes_.substr(at);
    if (!contents_.trailing.empty()) {
      contents_.trailing_problem =
          unloaded ? "bytes after the unload command" : "bytes after the end mark";
      Problem(at, contents_.trailing_problem);
    }
  }

  void Problem(std::size_t offset, std::string text) {
    contents_.problems.push_back({offset, std::move(text)});
  }

  std::string_view bytes_;
  const RuleTest& is_rule_;
  ObjectContents& contents_;
};

}  // namespace

std::string_view LayoutName(ObjectLayout layout) {
  if (layout.autoload_mode && layout.chain_mode) return "chained and autoload";
  if (layout.autoload_mode) return "autoload";
  return layout.chain_mode ? "chained" : "plain";
}

std::string ObjectFileBytes(const ExceptionTable& table, ObjectLayout layout,
                            bool foreign_characters) {
  std::size_t rules_size = 0;
  for (std::size_t i = 0; i < table.count(); ++i) rules_size += table.slot(i).value().size() + 1;
  std::string bytes;
  bytes.reserve(rules_size + 16);  // and the framing, at most
  if (layout.autoload_mode) {
    bytes += kAutoloadHeader;
    if (foreign_characters) AppendCommandRecord(bytes, "18G");
    AppendCommandRecord(bytes, "L");
  }
  // The rules copied straight into their room: one rule is a few bytes, and
  // an append a rule would cost more than the copy.
  const std::size_t rules_start = bytes.size();
  bytes.resize(rules_start + rules_size);
  char* out = bytes.data() + rules_start;
  for (std::size_t i = 0; i < table.count(); ++i) {
    const std::string& rule = table.slot(i).value();
    out = std::copy(rule.begin(), rule.end(), out);
    *out++ = kRuleEnd;
  }
  if (!layout.chain_mode) bytes += kEndMark;
  if (layout.autoload_mode) AppendCommandRecord(bytes, "U");
  return bytes;
}

ObjectContents ReadObjectBytes(std::string_view bytes, bool end_seen, const RuleTest& is_rule) {
  ObjectContents contents;
  contents.end_seen = end_seen;
  ObjectReader reader(bytes, is_rule, contents);
  const std::size_t start = reader.ReadHeader();
  const std::size_t end = end_seen ? reader.ReadEnd(start) : bytes.size();
  reader.ReadRecords(start, end);
  return contents;
}

}  // namespace syllabra
