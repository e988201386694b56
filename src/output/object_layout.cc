#include "output/object_layout.h"

#include <string_view>

namespace syllabra {
namespace {

constexpr std::string_view kAutoloadHeader("\x0d\x1e", 2);
constexpr std::string_view kEndMark("\x1c\x00", 2);
constexpr char kRuleEnd = '\r';

void AppendCommandRecord(std::string& bytes, std::string_view command) {
  bytes += '\x01';
  bytes += command;
  bytes += '\0';
}

}  // namespace

std::string ObjectFileBytes(const ExceptionTable& table, ObjectLayout layout,
                            bool foreign_characters) {
  std::size_t size = 16;  // the framing, at most
  for (std::size_t i = 0; i < table.count(); ++i) size += table.slot(i).value().size() + 1;
  std::string bytes;
  bytes.reserve(size);
  if (layout.autoload_mode) {
    bytes += kAutoloadHeader;
    if (foreign_characters) AppendCommandRecord(bytes, "18G");
    AppendCommandRecord(bytes, "L");
  }
  for (std::size_t i = 0; i < table.count(); ++i) {
    bytes += table.slot(i).value();
    bytes += kRuleEnd;
  }
  if (!layout.chain_mode) bytes += kEndMark;
  if (layout.autoload_mode) AppendCommandRecord(bytes, "U");
  return bytes;
}

}  // namespace syllabra
