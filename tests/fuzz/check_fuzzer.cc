// The check of a source against its compile run. The first input byte b
// makes the source the rest of the input once when b is below 128, else
// 1 + 80 * (b - 128) copies of it (at most 50,000 bytes), so that a short
// input reaches the rule limit and fills the text store.
//
// For any source: --check reports an error exactly when the compile run
// ends with a syntax error, error 9 or error 14, and its first error is the
// one that run reports, the same rule on the same line. The check writes
// nothing to standard output and creates no file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_program.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake_platform.h"

namespace syllabra {
namespace {

constexpr char kSourceName[] = "src.exc";
constexpr std::size_t kMostSourceBytes = 50000;

std::string SourceFrom(std::string_view input) {
  if (input.empty()) return {};
  const std::string_view body = input.substr(1);
  const auto b = static_cast<std::size_t>(static_cast<unsigned char>(input[0]));
  std::size_t copies = b < 128 ? 1 : 1 + 80 * (b - 128);
  if (!body.empty())
    copies = std::min(copies, std::max<std::size_t>(1, kMostSourceBytes / body.size()));
  std::string source;
  source.reserve(body.size() * copies);
  for (std::size_t i = 0; i < copies; ++i) source += body;
  return source;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The severity of a diagnostic line, "src.exc:L:C: severity: ..." or
// "src.exc:L: ..." or "compile: ...", found after its place; empty for
// another line.
std::string_view Severity(std::string_view line) {
  std::size_t position = 0;
  if (line.starts_with("compile: ")) {
    position = 9;
  } else if (line.starts_with(std::string(kSourceName) + ":")) {
    position = std::string_view(kSourceName).size();
    for (int field = 0; field < 2 && position < line.size() && line[position] == ':'; ++field) {
      const std::size_t digits = position + 1;
      std::size_t end = digits;
      while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
      if (end == digits) break;
      position = end;
    }
    if (!line.substr(position).starts_with(": ")) return {};
    position += 2;
  } else {
    return {};
  }
  for (const std::string_view severity : {"error", "warning", "note"}) {
    if (line.substr(position).starts_with(std::string(severity) + ": ")) return severity;
  }
  return {};
}

// The first error line of a check's diagnostics. The rules themselves may
// hold anything, a diagnostic line too, so the lines are read by their
// grammar: a warning and its note are each followed by the rule and a caret
// line, and so is a rule's error, but not its fix-it note; a limit and the
// summary stand alone.
std::string FirstCheckError(const std::string& diagnostics) {
  const std::vector<std::string> lines = Lines(diagnostics);
  bool warning_note_next = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view severity = Severity(lines[i]);
    if (severity == "error") return lines[i];
    if (severity == "warning") {
      warning_note_next = true;
      i += 2;
    } else if (severity == "note" && warning_note_next) {
      warning_note_next = false;
      i += 2;
    }
  }
  return {};
}

void CheckAgainstCompileRun(const std::string& source) {
  // The compile run: the source named alone, Enter at the object prompt.
  FakePlatform run(kSourceName);
  run.AddFile(kSourceName, source);
  const int run_status = RunProgram(run);
  FUZZ_CHECK(run_status == 0 || run_status == 1 || run_status == 2);

  FakePlatform check;
  check.SetArguments({"--check", kSourceName});
  check.AddFile(kSourceName, source);
  const int check_status = RunProgram(check);
  FUZZ_CHECK(check.console_bytes().empty());
  FUZZ_CHECK(check.files_created().empty());
  FUZZ_CHECK(check.file_names().size() == 1);

  // On the fake, nothing but a malformed rule or a limit ends a run early.
  FUZZ_CHECK((run_status != 0) == (check_status == 1));
  if (run_status == 0) {
    FUZZ_CHECK(check_status == 0);
    FUZZ_CHECK(FirstCheckError(check.diagnostic_bytes()).empty());
    return;
  }
  // The compile run's diagnostic begins with its error line.
  const std::string run_error = Lines(run.diagnostic_bytes()).front();
  FUZZ_CHECK(!run_error.empty());
  FUZZ_CHECK(run_error.rfind(std::string(kSourceName) + ":", 0) == 0);
  FUZZ_CHECK(FirstCheckError(check.diagnostic_bytes()) == run_error);
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  syllabra::CheckAgainstCompileRun(
      syllabra::SourceFrom(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
