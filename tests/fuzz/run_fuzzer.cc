// Whole runs on the fake platform. The input is cut at its first four NUL
// bytes into
//
//   command tail NUL keyboard bytes NUL faults NUL old object NUL source
//
// where a missing part is empty; the source file "medical.exc" exists when
// its part is there (even empty), and an old object, when not empty, stands
// under every default object name of "medical" and as "OUT.EXS". The faults
// part is text: "F<n>:<code>" makes operation n fail with a DOS-style code
// that a host reports (<code> itself when it is one, else one picked by it),
// "D<k>" leaves k bytes of room for the object file, "R<k>" makes the
// source k copies of its part (so that a short input can fill the text
// store or the exception table), "T" makes the keyboard a terminal, "O"
// makes standard output one, and "W" makes "/" an option character as on
// Windows.
//
// Every input is run without its faults, with too little room alone, and
// with all its faults; each run is held against the one before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/banner.h"
#include "driver/options.h"
#include "driver/run_program.h"
#include "errors/error_numbers.h"
#include "errors/fatal_diagnostic.h"
#include "errors/fatal_error.h"
#include "errors/platform_codes.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

constexpr std::string_view kSourceName = "medical.exc";
const char* const kOldObjectNames[] = {"medical.exs", "medical.exh", "medical.exa", "OUT.EXS"};

// The failure codes the hosts report: those with a meaning of their own,
// the error numbers that stand for themselves, and one without a meaning
// (an unknown host code is its own number). No host reports 0.
constexpr int kHostCodes[] = {kCodeInvalidFunction,  kCodeFileNotFound, kCodePathNotFound,
                              kCodeTooManyOpenFiles, kCodeAccessDenied, kCodeInvalidHandle,
                              kCodeInvalidDrive,     kDiskFull,         kBadFileName,
                              kDriveNotReady,        kBadMedia,         99};

int HostCode(std::size_t number) {
  for (const int code : kHostCodes) {
    if (static_cast<std::size_t>(code) == number) return code;
  }
  return kHostCodes[number % std::size(kHostCodes)];
}

struct Input {
  std::string tail;
  std::string keyboard;
  std::optional<std::string> old_object;
  std::optional<std::string> source;
  std::optional<std::pair<std::size_t, int>> fail_at;
  std::optional<std::size_t> free_space;
  std::size_t source_copies = 1;
  bool keyboard_is_terminal = false;
  bool output_is_terminal = false;
  bool slash_is_option = false;
};

// Reads the decimal digits at `position`, at most six of them.
std::size_t Number(std::string_view text, std::size_t& position) {
  std::size_t value = 0;
  for (int digits = 0;
       digits < 6 && position < text.size() && text[position] >= '0' && text[position] <= '9';
       ++digits) {
    value = value * 10 + static_cast<std::size_t>(text[position++] - '0');
  }
  return value;
}

void ReadFaults(std::string_view text, Input& input) {
  std::size_t position = 0;
  while (position < text.size()) {
    switch (text[position++]) {
      case 'F': {
        const std::size_t operation = Number(text, position);
        if (position < text.size() && text[position] == ':') ++position;
        input.fail_at = {operation, HostCode(Number(text, position))};
        break;
      }
      case 'D':
        input.free_space = Number(text, position);
        break;
      case 'R':
        input.source_copies = std::clamp<std::size_t>(Number(text, position), 1, 64);
        break;
      case 'T':
        input.keyboard_is_terminal = true;
        break;
      case 'O':
        input.output_is_terminal = true;
        break;
      case 'W':
        input.slash_is_option = true;
        break;
      default:
        break;
    }
  }
}

Input ReadInput(std::string_view bytes) {
  std::vector<std::string_view> parts;
  while (parts.size() < 4) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) break;
    parts.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  const bool has_source = parts.size() == 4;
  parts.push_back(bytes);
  parts.resize(5);
  Input input;
  input.tail = parts[0];
  // Fewer bytes than the keyboard line reader takes in one read.
  input.keyboard = parts[1].substr(0, 511);
  ReadFaults(parts[2], input);
  if (!parts[3].empty()) input.old_object = std::string(parts[3]);
  if (has_source) {
    input.source.emplace();
    for (std::size_t i = 0; i < input.source_copies; ++i) input.source->append(parts[4]);
  }
  return input;
}

struct Outcome {
  int status = -1;
  std::string console;
  std::string diagnostics;
  std::map<std::string, std::string> files;
  std::vector<std::string> created;
  std::size_t operations = 0;
  // For each operation: its kind and how much standard output held before it.
  std::vector<std::pair<Operation, std::size_t>> trace;
};

// Which of the input's faults a run gets.
enum class Faults { kNone, kRoomOnly, kAll };

Outcome Run(const Input& input, Faults faults) {
  FakePlatform fake(input.tail);
  if (input.source) fake.AddFile(std::string(kSourceName), *input.source);
  if (input.old_object) {
    for (const char* name : kOldObjectNames) fake.AddFile(name, *input.old_object);
  }
  fake.QueueKeyboardInput(input.keyboard);
  fake.SetKeyboardIsTerminal(input.keyboard_is_terminal);
  fake.SetOutputIsTerminal(input.output_is_terminal);
  fake.SetSlashIsSeparator(!input.slash_is_option);
  if (faults == Faults::kAll && input.fail_at) {
    fake.FailAt(input.fail_at->first, input.fail_at->second);
  }
  if (faults != Faults::kNone && input.free_space) fake.SetFreeSpace(*input.free_space);
  Outcome outcome;
  fake.SetOperationHook([&](std::size_t, Operation operation) {
    outcome.trace.emplace_back(operation, fake.console_bytes().size());
  });
  outcome.status = RunProgram(fake);
  outcome.console = fake.console_bytes();
  outcome.diagnostics = fake.diagnostic_bytes();
  for (const std::string& name : fake.file_names()) outcome.files[name] = *fake.file(name);
  outcome.created = fake.files_created();
  outcome.operations = fake.operation_count();
  FUZZ_CHECK(!fake.cursor_hidden());  // however the run ended
  return outcome;
}

bool IsImmediateMode(const std::string& tail) {
  const std::size_t start = tail.find_first_not_of(" \t");
  return start != std::string::npos && tail.find('(', start) != std::string::npos;
}

// Whether the first word of `tail` is exactly `word`.
bool FirstWordIs(const std::string& tail, std::string_view word) {
  const std::size_t start = tail.find_first_not_of(" \t");
  const std::size_t end = start + word.size();
  return start != std::string::npos && tail.compare(start, word.size(), word) == 0 &&
         (end == tail.size() || tail[end] == ' ' || tail[end] == '\t');
}

// Whether the run is a quiet one in file mode: its first argument, cut at
// a blank, tab or comma, is exactly --quiet, and it is no rule.
bool IsQuiet(const std::string& tail) {
  const std::size_t start = tail.find_first_not_of(" \t");
  if (start == std::string::npos || IsImmediateMode(tail)) return false;
  const std::size_t end = tail.find_first_of(" \t,", start);
  return tail.substr(start, end == std::string::npos ? end : end - start) == "--quiet";
}

// Whether the run lists object files: its first word is exactly --list.
bool IsListMode(const std::string& tail) { return FirstWordIs(tail, "--list"); }

// A check run, a language server, a formatter, a comparison or a test,
// which have invariants of their own (check_fuzzer, lsp_fuzzer,
// format_fuzzer, diff_fuzzer, test_fuzzer).
bool IsCheckMode(const std::string& tail) { return FirstWordIs(tail, "--check"); }
bool IsModeOfItsOwn(const std::string& tail) {
  return FirstWordIs(tail, "--lsp") || FirstWordIs(tail, "--format") ||
         FirstWordIs(tail, "--diff") || FirstWordIs(tail, "--test");
}

// Where the report that ended a run without output failures begins on
// standard output, if one did. A run that fails ends with the report, in
// one write, so it is the run's last write that may hold one; a rule shown
// in immediate mode may hold the same bytes, but that run succeeds.
std::optional<std::size_t> ReportStart(const Outcome& run) {
  if (run.status == 0) return std::nullopt;
  const auto last_write = std::find_if(run.trace.rbegin(), run.trace.rend(), [](const auto& step) {
    return step.first == Operation::kConsoleWrite;
  });
  if (last_write == run.trace.rend()) return std::nullopt;
  const std::size_t start = last_write->second;
  for (const std::string_view begin : {"\r\n\a ** Fatal error ", "\r\nINVALID SYNTAX\r\n"}) {
    if (run.console.compare(start, begin.size(), begin) == 0) return start;
  }
  return std::nullopt;  // "Must specify filename(s) with options."
}

void CheckSame(const Outcome& run, const Outcome& expected) {
  FUZZ_CHECK(run.status == expected.status);
  FUZZ_CHECK(run.console == expected.console);
  FUZZ_CHECK(run.diagnostics == expected.diagnostics);
  FUZZ_CHECK(run.files == expected.files);
}

// Too little room for the object file: the run goes as far as the clean
// one and then reports the full disk; with room enough nothing changes.
void CheckRoom(const Input& input, const Outcome& clean, const Outcome& short_of_room) {
  const std::size_t object_size =
      clean.created.empty() ? 0 : clean.files.at(clean.created.front()).size();
  if (*input.free_space >= object_size) {
    CheckSame(short_of_room, clean);
    return;
  }
  FUZZ_CHECK(short_of_room.status == 2);
  if (IsQuiet(input.tail)) {
    FUZZ_CHECK(short_of_room.console.empty());
    return;
  }
  FUZZ_CHECK(short_of_room.console == clean.console + "\r\n\a ** Fatal error 61: Disk full.\r\n");
}

// Checks what holds for any single run.
// The warning of an ignored third argument that standard error begins
// with, if any, and the rest; the argument may hold a line end.
std::pair<std::string, std::string> SplitLeadingWarning(const std::string& diagnostics) {
  constexpr std::string_view kIgnored = "compile: warning: argument 3 '";
  constexpr std::string_view kIgnoredEnd = "can be typed at the prompt\n";
  if (!diagnostics.starts_with(kIgnored)) return {{}, diagnostics};
  const std::size_t end = diagnostics.find(kIgnoredEnd);
  FUZZ_CHECK(end != std::string::npos);
  return {diagnostics.substr(0, end + kIgnoredEnd.size()),
          diagnostics.substr(end + kIgnoredEnd.size())};
}

// Standard error after these writes, each beginning a line of its own as
// the console makes it: a line end before one that does not start with
// one, after one that ended without.
std::string OnStandardError(std::initializer_list<std::string_view> writes) {
  std::string bytes;
  for (const std::string_view write : writes) {
    if (write.empty()) continue;
    if (!bytes.empty() && bytes.back() != '\n' && write.front() != '\r' && write.front() != '\n') {
      bytes += '\n';
    }
    bytes += write;
  }
  return bytes;
}

void CheckRun(const Input& input, const Outcome& run) {
  FUZZ_CHECK(run.status == 0 || run.status == 1 || run.status == 2);
  FUZZ_CHECK(run.created.size() <= 1);
  if (!run.created.empty()) FUZZ_CHECK(run.status == 0);
  // Every file left is the one put in place, the source as it was, or an
  // old object file as it was: no temporary file remains.
  for (const auto& [name, content] : run.files) {
    if (!run.created.empty() && run.created.front() == name) continue;
    if (name == kSourceName) {
      FUZZ_CHECK(input.source && content == *input.source);
    } else {
      FUZZ_CHECK(std::find(std::begin(kOldObjectNames), std::end(kOldObjectNames), name) !=
                 std::end(kOldObjectNames));
      FUZZ_CHECK(input.old_object && content == *input.old_object);
    }
  }
  // A quiet run writes nothing to standard output and asks nothing.
  if (IsQuiet(input.tail)) {
    FUZZ_CHECK(run.console.empty());
    FUZZ_CHECK(std::none_of(run.trace.begin(), run.trace.end(), [](const auto& step) {
      return step.first == Operation::kKeyboardRead;
    }));
  }
  // Listing writes nothing and reports in its own words.
  if (IsListMode(input.tail)) {
    FUZZ_CHECK(run.created.empty());
    return;
  }
  // A run that ends in success in file mode, other than the usage text or
  // the version, has put its object file in place.
  const std::string after_banner = run.console.substr(std::min(kBanner.size(), run.console.size()));
  if (run.status == 0 && !IsImmediateMode(input.tail) && !after_banner.starts_with(kUsageText) &&
      !after_banner.empty()) {
    FUZZ_CHECK(run.created.size() == 1);
  }
  // An error report, wherever it went, is whole; a syntax error has status 1.
  // Standard error holds a report that standard output refused, or begins
  // with the diagnostic of a failed run, after the warning of an ignored
  // third argument, if any (whose argument may hold a line end).
  const std::string diagnostics = SplitLeadingWarning(run.diagnostics).second;
  if (!diagnostics.empty()) {
    FUZZ_CHECK(diagnostics.rfind("\r\n\a ** Fatal error ", 0) == 0 ||
               diagnostics.rfind("\r\nINVALID SYNTAX\r\n", 0) == 0 ||
               diagnostics.substr(0, diagnostics.find('\n')).find(": error: ") !=
                   std::string::npos);
  }
  FUZZ_CHECK(run.status == 0 || !diagnostics.empty());
  if (run.status == 1 && !IsQuiet(input.tail)) {
    FUZZ_CHECK(run.console.find("INVALID SYNTAX") != std::string::npos ||
               run.diagnostics.find("INVALID SYNTAX") != std::string::npos);
  }
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using syllabra::Faults;
  using syllabra::Input;
  using syllabra::Operation;
  using syllabra::Outcome;
  const Input input =
      syllabra::ReadInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const Outcome clean = syllabra::Run(input, Faults::kNone);
  const auto asked = [&](std::string_view flag) {
    return input.tail.find(flag) != std::string::npos;
  };
  if (syllabra::IsCheckMode(input.tail)) {
    // A check writes nothing but the fixes it was asked for, and nothing
    // but standard error, whatever it finds, unless it was asked for one
    // document of its findings, standard input fixed, or its help.
    FUZZ_CHECK(clean.created.empty() || asked("--fix"));
    FUZZ_CHECK(clean.console.empty() || asked("--diagnostics-format") || asked("--fix") ||
               asked("--help"));
    return 0;
  }
  if (syllabra::IsModeOfItsOwn(input.tail)) {
    FUZZ_CHECK(clean.status >= 0 && clean.status <= 4);
    return 0;
  }
  syllabra::CheckRun(input, clean);
  // The injected failure is held against the run that has every other
  // fault: a full disk changes which operation comes when.
  Outcome base = clean;
  if (input.free_space) {
    base = syllabra::Run(input, Faults::kRoomOnly);
    syllabra::CheckRun(input, base);
    syllabra::CheckRoom(input, clean, base);
  }
  if (!input.fail_at) return 0;
  const Outcome faulty = syllabra::Run(input, Faults::kAll);
  syllabra::CheckRun(input, faulty);

  const std::size_t n = input.fail_at->first;
  if (n >= base.operations) {
    // A failure that is never reached changes nothing.
    syllabra::CheckSame(faulty, base);
    return 0;
  }
  const auto [kind, console_before] = base.trace[n];

  // An object file the faulty run put in place is the one without the
  // failure, whole.
  if (!faulty.created.empty()) {
    FUZZ_CHECK(faulty.created == base.created);
    FUZZ_CHECK(faulty.files.at(faulty.created.front()) == base.files.at(base.created.front()));
  }
  // Up to the failing operation the two runs are the same.
  FUZZ_CHECK(faulty.trace.size() > n && faulty.trace[n].first == kind);
  FUZZ_CHECK(faulty.console.compare(0, console_before, base.console, 0, console_before) == 0);
  // A failure that the replacement policy has a way round (a file system
  // that cannot exchange, link, or rename without replacing) changes
  // nothing but the way taken; any other ends the run.
  if (faulty.status != 2) {
    syllabra::CheckSame(faulty, base);
    return 0;
  }
  // A failing write of the report that ends the run puts that same report
  // on standard error, then the report of the failing write: the reason the
  // run ended is not lost.
  const auto report = syllabra::ReportStart(base);
  if (!syllabra::IsListMode(input.tail) && kind == Operation::kConsoleWrite && report &&
      *report == console_before && base.diagnostics.rfind("\r\n", 0) != 0) {
    const std::string own = base.console.substr(*report);
    const int code = input.fail_at->second;
    const syllabra::FatalError output_failure(
        syllabra::ErrorNumberForPlatformCode(code),
        {code, true, syllabra::HostOperation::kWriteOutput, {}, syllabra::PlatformCodeWords(code)});
    const std::string failure = syllabra::FatalErrorReport(output_failure);
    const std::string failure_diagnostic = syllabra::FatalErrorDiagnostic(output_failure, {}, {});
    const auto [warning, diagnostic] = syllabra::SplitLeadingWarning(base.diagnostics);
    const std::string expected =
        own == failure
            ? syllabra::OnStandardError({warning, own, diagnostic})
            : syllabra::OnStandardError({warning, own, diagnostic, failure, failure_diagnostic});
    if (input.output_is_terminal) {
      // Standard output escaped the report for its terminal; standard error,
      // no terminal here, has it as it is. What follows it is the same.
      FUZZ_CHECK(faulty.diagnostics.starts_with(warning));
      FUZZ_CHECK(faulty.diagnostics.ends_with(expected.substr(warning.size() + own.size())));
    } else {
      FUZZ_CHECK(faulty.diagnostics == expected);
    }
  }
  return 0;
}
