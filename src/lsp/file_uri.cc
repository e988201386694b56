/*
 * Turns a "file:" URI into a local path, and a source's path into that of its object file. Both
 * work on the spelling alone and do not look at the disk.
 */
#include "lsp/file_uri.h"

#include "text/hex_digits.h"

namespace syllabra::lsp {

std::optional<std::string> PathOfFileUri(std::string_view uri, const PathSyntax& syntax) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  // Only a file of this machine: no host, or "localhost".
  if (uri.starts_with("localhost/")) uri.remove_prefix(9);
  if (!uri.starts_with('/')) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // -1 marks a missing or invalid digit. "%41" becomes 4 * 16 + 1 = 65, an "A"; a "%" without
    // two hex digits after it stays as written.
    const int high = i + 2 < uri.size() ? HexDigitValue(uri[i + 1]) : -1;
    const int low = i + 2 < uri.size() ? HexDigitValue(uri[i + 2]) : -1;
    if (uri[i] == '%' && high >= 0 && low >= 0) {
      path += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // A NUL in a name would cut it short on the host.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  // Tested after decoding, so "/C%3A/x" loses its first slash just as "/C:/x" does.
  if (syntax.drive_letters && path.size() >= 3 && path[0] == '/' && path[2] == ':') {
    path.erase(0, 1);
  }
  // The host's own separator, its first, in place of the URI's "/".
  const char separator = syntax.separators.front();
  for (char& c : path) {
    if (c == '/') c = separator;
  }
  return path;
}

std::optional<std::string> ObjectPathOf(std::string_view path, std::string_view extension,
                                        const PathSyntax& syntax) {
  const std::size_t component = LastComponentStart(syntax, path);
  if (component == path.size()) return std::nullopt;
  const std::size_t dot = path.rfind('.');
  // A dot before `component` belongs to a directory: in "a.b/c" the extension is added after "c".
  const std::size_t base_end = dot != std::string_view::npos && dot > component ? dot : path.size();
  std::string object(path.substr(0, base_end));
  object += extension;
  return object;
}

}  // namespace syllabra::lsp
