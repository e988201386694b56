#include "output/object_layout.h"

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

}  // namespace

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
  ObjectLayout& layout = contents.layout;
  std::size_t start = 0;
  // The header, as the writer puts it; no record can begin with the CR.
  if (bytes.starts_with(kAutoloadHeader)) {
    layout.autoload_mode = true;
    start = kAutoloadHeader.size();
    if (bytes.substr(start).starts_with(kForeignCommand)) {
      contents.foreign_record = true;
      contents.foreign_record_offset = start;
      start += kForeignCommand.size();
    }
    if (bytes.substr(start).starts_with(kLoadCommand)) {
      start += kLoadCommand.size();
    } else {
      contents.problems.push_back(
          {start, "the load command (1, \"L\", 0) does not follow the autoload header"});
    }
  }

  // The end, as the writer puts it: the end mark unless chained, then the
  // unload command in the autoload layouts. A chained file simply stops.
  std::size_t end = bytes.size();
  if (end_seen) {
    const std::string_view last = layout.autoload_mode ? kUnloadCommand : kEndMark;
    std::optional<std::size_t> early_end;
    if (!EndsWith(bytes, start, end, last)) {
      early_end = layout.autoload_mode
                      ? FindEarlyEnd(bytes, start, end, {kEndMark, kUnloadCommand}, is_rule)
                      : FindEarlyEnd(bytes, start, end, {kEndMark}, is_rule);
    }
    if (early_end) {
      // The end pieces read forwards from there; the rest belongs to nothing.
      std::size_t at = *early_end;
      layout.chain_mode = !bytes.substr(at).starts_with(kEndMark);
      if (!layout.chain_mode) at += kEndMark.size();
      bool unloaded = false;
      if (layout.autoload_mode && bytes.substr(at).starts_with(kUnloadCommand)) {
        at += kUnloadCommand.size();
        unloaded = true;
      }
      if (layout.autoload_mode && !unloaded) {
        contents.problems.push_back({at, "the unload command (1, \"U\", 0) is missing"});
      }
      contents.trailing_offset = at;
      contents.trailing = bytes.substr(at);
      if (!contents.trailing.empty()) {
        contents.trailing_problem =
            unloaded ? "bytes after the unload command" : "bytes after the end mark";
        contents.problems.push_back({at, contents.trailing_problem});
      }
      end = *early_end;
    } else {
      if (layout.autoload_mode) {
        if (EndsWith(bytes, start, end, kUnloadCommand)) {
          end -= kUnloadCommand.size();
        } else {
          contents.problems.push_back(
              {end, "the file ends without the unload command (1, \"U\", 0)"});
        }
      }
      layout.chain_mode = !EndsWith(bytes, start, end, kEndMark);
      if (!layout.chain_mode) end -= kEndMark.size();
    }
  }

  for (std::size_t at = start; at < end;) {
    const std::size_t cr = bytes.find(kRuleEnd, at);
    if (cr == std::string_view::npos || cr >= end) {
      contents.records.push_back({at, bytes.substr(at, end - at), false});
      break;
    }
    contents.records.push_back({at, bytes.substr(at, cr - at), true});
    at = cr + 1;
  }
  return contents;
}

}  // namespace syllabra
