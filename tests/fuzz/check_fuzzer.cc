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

// The first line of standard error that is an error, without its line end.
std::string FirstError(const std::string& diagnostics) {
  std::size_t start = 0;
  while (start < diagnostics.size()) {
    const std::size_t end = std::min(diagnostics.find('\n', start), diagnostics.size());
    const std::string line = diagnostics.substr(start, end - start);
    if (line.find(": error: ") != std::string::npos) return line;
    start = end + 1;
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
    FUZZ_CHECK(FirstError(check.diagnostic_bytes()).empty());
    return;
  }
  const std::string run_error = FirstError(run.diagnostic_bytes());
  FUZZ_CHECK(!run_error.empty());
  FUZZ_CHECK(run_error.rfind(std::string(kSourceName) + ":", 0) == 0);
  FUZZ_CHECK(FirstError(check.diagnostic_bytes()) == run_error);
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  syllabra::CheckAgainstCompileRun(
      syllabra::SourceFrom(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
