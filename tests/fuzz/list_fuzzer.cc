// compile --list on any bytes as the object file, on the fake platform:
// it never crashes, reads no more than it lists, writes no file, keeps its
// output loadable (CR LF after every line, no byte that ends the source),
// reports every problem with the file's name, and whenever it reports an
// exact round trip, compiling the listing with the command in its header
// gives the input back byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_program.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

constexpr std::string_view kName = "t.exs";

// The text of the header line that begins with `label`, if any.
std::string HeaderField(const std::string& listing, std::string_view label) {
  const std::string marker = "; " + std::string(label);
  const std::size_t start = listing.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t end = listing.find("\r\n", start);
  return listing.substr(start + marker.size(), end - start - marker.size());
}

void CheckLines(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    FUZZ_CHECK(text[i] != '\x1a');
    if (text[i] == '\r') FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
    if (text[i] == '\n') FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
  }
  FUZZ_CHECK(text.empty() || text.ends_with("\r\n"));
}

void CheckDiagnostics(const std::string& text) {
  const std::string start = std::string(kName) + ": error: offset ";
  for (std::size_t at = 0; at < text.size();) {
    FUZZ_CHECK(text.compare(at, start.size(), start) == 0 ||
               text.compare(at, kName.size() + 9, std::string(kName) + ": error: ") == 0);
    const std::size_t end = text.find('\n', at);
    FUZZ_CHECK(end != std::string::npos);
    at = end + 1;
  }
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using syllabra::FakePlatform;
  const std::string object(reinterpret_cast<const char*>(data), size);

  FakePlatform lister;
  lister.AddFile(std::string(syllabra::kName), object);
  lister.SetArguments({"--list", std::string(syllabra::kName)});
  const int status = syllabra::RunProgram(lister);
  const std::string& listing = lister.console_bytes();
  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(lister.files_created().empty());
  // A text that reads as a source is told to be one, and not listed.
  if (lister.diagnostic_bytes() == "t.exs: error: this is a source file, not an object file\n") {
    FUZZ_CHECK(status == 1 && listing.empty());
    return 0;
  }
  FUZZ_CHECK(listing.starts_with("; t.exs: object file listed by compile --list\r\n"));
  syllabra::CheckLines(listing);
  syllabra::CheckDiagnostics(lister.diagnostic_bytes());
  FUZZ_CHECK((status == 0) == lister.diagnostic_bytes().empty());
  // The listing grows with what was read (a comment for each empty record
  // at most), never beyond.
  FUZZ_CHECK(listing.size() <= 64 * size + 4096);
  if (status != 0) return 0;

  // The round trip, with the command of the header.
  std::string tail = syllabra::HeaderField(listing, "rebuild: compile ");
  FUZZ_CHECK(!tail.empty());
  const std::string source = tail.substr(0, tail.find(' '));
  const std::string offered =
      syllabra::HeaderField(listing, "then press Enter at the object file prompt, which offers ");
  std::string object_name = offered;
  if (object_name.empty()) {
    const std::size_t second = tail.find(' ') + 1;
    object_name = tail.substr(second, tail.find(' ', second) - second);
  }
  FakePlatform rebuild(tail);
  rebuild.AddFile(source, listing);
  FUZZ_CHECK(syllabra::RunProgram(rebuild) == 0);
  FUZZ_CHECK(rebuild.file(object_name) == object);
  return 0;
}
