// The publishDiagnostics notification written straight into its bytes: a
// document with an error on every line publishes thousands at each change,
// and building them as JSON values first costs many times more than
// writing them. The bytes are those that the JSON values would dump to:
// the keys of each object in the order of their names.
#include <charconv>
#include <cstdio>
#include <iterator>
#include <string>

#include "lsp/protocol_channel.h"
#include "lsp/protocol_json.h"

namespace syllabra::lsp {
namespace {

// A string of valid UTF-8 as JSON writes it: the quote, the backslash and
// the control characters escaped, every other byte as it stands.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // One test for the common byte: every byte that is escaped is below
    // 0x20 or one of two below 0x60.
    if (byte >= 0x60 || (byte >= 0x20 && byte != '"' && byte != '\\')) continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
        out += escaped;
      }
    }
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

void AppendNumber(std::string& out, long long number) {
  char digits[24];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
  out.append(digits, written.ptr);
}

void AppendPosition(std::string& out, const Position& position) {
  out += "{\"character\":";
  AppendNumber(out, static_cast<long long>(position.character));
  out += ",\"line\":";
  AppendNumber(out, static_cast<long long>(position.line));
  out += '}';
}

void AppendRange(std::string& out, const Range& range) {
  out += "{\"end\":";
  AppendPosition(out, range.end);
  out += ",\"start\":";
  AppendPosition(out, range.start);
  out += '}';
}

void AppendDiagnostic(std::string& out, const Diagnostic& diagnostic) {
  out += "{\"code\":";
  AppendString(out, diagnostic.code);
  out += ",\"message\":";
  AppendString(out, diagnostic.message);
  out += ",\"range\":";
  AppendRange(out, diagnostic.range);
  if (!diagnostic.related.empty()) {
    out += ",\"relatedInformation\":[";
    for (std::size_t i = 0; i < diagnostic.related.size(); ++i) {
      const RelatedInformation& note = diagnostic.related[i];
      if (i > 0) out += ',';
      out += "{\"location\":{\"range\":";
      AppendRange(out, note.location.range);
      out += ",\"uri\":";
      AppendString(out, note.location.uri);
      out += "},\"message\":";
      AppendString(out, note.message);
      out += '}';
    }
    out += ']';
  }
  out += ",\"severity\":";
  AppendNumber(out, static_cast<int>(diagnostic.severity));
  out += ",\"source\":\"compile\"";
  if (diagnostic.unnecessary) out += ",\"tags\":[1]";  // Unnecessary
  out += '}';
}

}  // namespace

std::string DiagnosticJson(const Diagnostic& diagnostic) {
  std::string json;
  AppendDiagnostic(json, diagnostic);
  return json;
}

PublishParts PublishPartsOf(const PublishedDiagnostics& published) {
  PublishParts parts;
  parts.head = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",";
  parts.head += "\"params\":{\"diagnostics\":[";
  parts.diagnostics = published.diagnostics;
  parts.tail = "],\"uri\":";
  AppendString(parts.tail, published.uri);
  if (published.version) {
    parts.tail += ",\"version\":";
    AppendNumber(parts.tail, *published.version);
  }
  parts.tail += "}}";
  return parts;
}

}  // namespace syllabra::lsp
