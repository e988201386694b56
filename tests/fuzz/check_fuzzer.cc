// The check of a source against its compile run. The first input byte b
// makes the source the rest of the input once when b is below 128, else
// 1 + 80 * (b - 128) copies of it (at most 50,000 bytes), so that a short
// input reaches the rule limit and fills the text store.
//
// For any source: --check reports an error exactly when the compile run
// ends with a syntax error, error 9 or error 14, and reports the error that
// run reports, the same rule on the same line: as its first, since it tells
// the errors in line order, unless the run stopped at a limit while it
// loaded the source, before it compiled the rules of the lines above. The
// check writes nothing to standard output and creates no file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_program.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake/platform.h"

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

// Whether a diagnostic line is a limit's: "src.exc:L: error: ...", with a
// line but no column.
bool IsLimit(std::string_view line) {
  std::size_t position = std::string_view(kSourceName).size() + 1;
  while (position < line.size() && line[position] >= '0' && line[position] <= '9') ++position;
  return line.substr(position).starts_with(": error: ");
}

// The error lines of a check's diagnostics, in order. The rules themselves
// may hold anything, a diagnostic line too, so the lines are read by their
// grammar: a warning and its note are each followed by the rule and a caret
// line, and so is a rule's error, but not its fix-it note; a byte order
// mark's warning has no note; a limit, a warning about the whole file and
// the summary stand alone.
std::vector<std::string> CheckErrors(const std::string& diagnostics) {
  const std::vector<std::string> lines = Lines(diagnostics);
  std::vector<std::string> errors;
  bool warning_note_next = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view severity = Severity(lines[i]);
    if (severity == "error") {
      errors.push_back(lines[i]);
      // A rule's error is followed by the rule and the caret line.
      if (!IsLimit(lines[i])) i += 2;
    } else if (severity == "warning" && lines[i].starts_with("compile: ")) {
      continue;
    } else if (severity == "warning") {
      // Of the warnings on a line, only that of a byte order mark has no note.
      warning_note_next = !lines[i].ends_with("[-Wbyte-order-mark]");
      i += 2;
    } else if (severity == "note" && warning_note_next) {
      warning_note_next = false;
      i += 2;
    }
  }
  return errors;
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
    FUZZ_CHECK(CheckErrors(check.diagnostic_bytes()).empty());
    return;
  }
  // The compile run's diagnostic begins with its error line.
  const std::string run_error = Lines(run.diagnostic_bytes()).front();
  FUZZ_CHECK(!run_error.empty());
  FUZZ_CHECK(run_error.rfind(std::string(kSourceName) + ":", 0) == 0);
  const std::vector<std::string> errors = CheckErrors(check.diagnostic_bytes());
  FUZZ_CHECK(!errors.empty());
  FUZZ_CHECK(errors.front() == run_error ||
             (IsLimit(run_error) && std::count(errors.begin(), errors.end(), run_error) == 1));
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  syllabra::CheckAgainstCompileRun(
      syllabra::SourceFrom(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
