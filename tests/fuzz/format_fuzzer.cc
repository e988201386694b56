// compile --format's core on any source: the proof never fails (the
// program's own fault would show here), a second formatting changes
// nothing, and comment lines, empty lines and rules that do not compile
// keep their bytes, as does everything from a Ctrl-Z on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/format_source.h"
#include "compiler/rule_grammar.h"
#include "driver/format_proof.h"
#include "driver/memory_run.h"
#include "fuzz/fuzz_check.h"

namespace {

// The lines of `text` up to a Ctrl-Z, without their line ends, and what
// stands from the Ctrl-Z on.
std::vector<std::string_view> LinesOf(std::string_view text, std::string_view& tail) {
  std::vector<std::string_view> lines;
  tail = {};
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !syllabra::EndsALine(text[end])) ++end;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
    if (!text.empty() && text.front() == syllabra::kEndOfFileMark) {
      tail = text;
      break;
    }
    text.remove_prefix(text.starts_with("\r\n") ? 2 : std::min<std::size_t>(1, text.size()));
  }
  return lines;
}

// An input that begins with 0xFF stands for a source near the end of the
// text store: its third byte on, repeated to between 20,000 and 36,000
// bytes (the second byte says where); the runs compared then use names as
// long as the second byte says. Any other input is a source as it stands.
struct FuzzSource {
  std::string text;
  std::size_t name_length = 1;
};

FuzzSource SourceOf(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size < 3 || data[0] != 0xFF) return {std::string(bytes), 1 + (size > 0 ? data[0] % 64 : 0U)};
  FuzzSource source{{}, 1 + std::size_t{data[1]}};
  const std::size_t wanted = 20000 + std::size_t{data[1]} * 64;
  while (source.text.size() < wanted) source.text += bytes.substr(2);
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace syllabra;
  const FuzzSource fuzz = SourceOf(data, size);
  const std::string_view source = fuzz.text;
  std::vector<std::size_t> error_lines;
  const FormatOutcome outcome = FormatWithProof(source, "f.exc", [&](const RuleSyntaxError& error) {
    error_lines.push_back(error.place().line);
  });
  FUZZ_CHECK(!outcome.proof_failure);
  FUZZ_CHECK(FormatWithProof(outcome.text, "f.exc").text == outcome.text);

  std::string_view before_tail;
  std::string_view after_tail;
  const std::vector<std::string_view> before = LinesOf(source, before_tail);
  const std::vector<std::string_view> after = LinesOf(outcome.text, after_tail);
  FUZZ_CHECK(before.size() == after.size());
  FUZZ_CHECK(before_tail == after_tail);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!IsRuleLine(before[i])) FUZZ_CHECK(after[i] == before[i]);
  }
  for (const std::size_t line : error_lines) FUZZ_CHECK(after.at(line - 1) == before.at(line - 1));

  // Under names of that length, wherever the source compiles the formatted
  // text compiles to the same object; where the source fails otherwise
  // than for the store, the formatted text fails alike; where it runs out
  // of the store, the formatted text runs out too (perhaps at another
  // rule, where it needs less) or compiles.
  if (outcome.text != source) {
    const std::string name(fuzz.name_length, 'n');
    const std::vector<std::string> arguments = {name + ".exc", name + ".exs"};
    const MemoryRun original = RunInMemory(arguments, arguments.front(), source);
    const MemoryRun formatted = RunInMemory(arguments, arguments.front(), outcome.text);
    const auto runs_out = [&](std::string_view text) {
      return WouldRunOutOfStore(
          RunInMemory(arguments, arguments.front(), text, {}, kMeasuringStore));
    };
    if (original.status == 0 || !runs_out(source)) {
      FUZZ_CHECK(formatted.status == original.status);
      FUZZ_CHECK(formatted.report == original.report);
      FUZZ_CHECK(formatted.object == original.object);
    } else {
      FUZZ_CHECK(formatted.status == 0 || runs_out(outcome.text));
    }
  }
  return 0;
}
