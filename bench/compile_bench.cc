// The compiler's hot paths on a full exception table: one rule at a time,
// the source line reader, and a whole file-mode run in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "driver/check_mode.h"
#include "driver/run_program.h"
#include "platform/fake/platform.h"
#include "platform/files.h"
#include "source/exception_table.h"
#include "source/source_line_reader.h"

namespace syllabra {
namespace {

constexpr int kFullTable = static_cast<int>(ExceptionTable::kSlotCount);

constexpr std::array<std::string_view, 39> kPhonemeNames = {
    "AA", "AE", "AH", "AO", "AW", "AX", "AY", "CH", "DH", "DX", "EH", "EI", "ER",
    "EY", "IH", "IX", "IY", "JH", "KX", "NX", "NY", "OW", "OY", "PX", "SH", "TH",
    "TX", "UH", "UW", "WH", "YY", "ZH", "AU", "EU", "UO", "EW", "HR", "RR", "LN"};
constexpr std::array<std::string_view, 11> kVowelNames = {"AA", "AE", "AH", "AO", "AW", "AY",
                                                          "EH", "ER", "IY", "OW", "UW"};
// The capitals that may stand alone in a pronunciation.
constexpr std::string_view kSingleLetters = "BDFGHKLMNPRSTVWZ";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A small generator, so that every run compiles the same rules.
class Random {
 public:
  std::uint32_t Below(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }
  template <typename Items>
  auto Pick(const Items& items) {
    return items[Below(static_cast<std::uint32_t>(items.size()))];
  }

 private:
  std::uint32_t state_ = 12345;
};

void AppendLetters(std::string& text, Random& random, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) text += random.Pick(kLetters);
}

// A rule as people write them, such as "(PH)ONE=F OW N" or "S(TR)ONG=T R AO1 NX":
// letters around a bracketed part, then two to five phonemes apart by blanks,
// phoneme names and single letters, now and then with a stress digit.
std::string RealisticRule(Random& random) {
  std::string rule;
  AppendLetters(rule, random, random.Below(3));
  rule += '(';
  AppendLetters(rule, random, 1 + random.Below(3));
  rule += ')';
  AppendLetters(rule, random, random.Below(5));
  rule += '=';
  const std::uint32_t phonemes = 2 + random.Below(4);
  for (std::uint32_t i = 0; i < phonemes; ++i) {
    if (i > 0) rule += ' ';
    const std::uint32_t kind = random.Below(10);
    if (kind < 4) {
      rule += random.Pick(kSingleLetters);
    } else if (kind < 8) {
      rule += random.Pick(kPhonemeNames);
    } else {
      rule += random.Pick(kVowelNames);
      rule += static_cast<char>('0' + random.Below(3));
    }
  }
  return rule;
}

std::vector<std::string> RealisticRules(int count) {
  Random random;
  std::vector<std::string> rules;
  for (int i = 0; i < count; ++i) rules.push_back(RealisticRule(random));
  return rules;
}

// A rule of ten characters such as "(A)BD=AE N": 2001 of them are as many as
// the text store holds together with the table itself.
std::string ShortRule(Random& random) {
  std::string rule = "(";
  const bool long_bracket = random.Below(2) == 0;
  AppendLetters(rule, random, long_bracket ? 2 : 1);
  rule += ')';
  AppendLetters(rule, random, long_bracket ? 1 : 2);
  rule += '=';
  rule += random.Pick(kPhonemeNames);
  rule += ' ';
  rule += random.Pick(kSingleLetters);
  return rule;
}

std::string SourceOf(const std::vector<std::string>& rules) {
  std::string source;
  for (const std::string& rule : rules) source += rule + "\r\n";
  return source;
}

std::string FullTableSource() {
  Random random;
  std::vector<std::string> rules;
  for (int i = 0; i < kFullTable; ++i) rules.push_back(ShortRule(random));
  return SourceOf(rules);
}

// A file read from memory in the blocks the reader asks for.
class MemoryFile : public InputFile {
 public:
  explicit MemoryFile(std::string_view content) : content_(content) {}

  std::size_t Read(std::span<char> buffer) override {
    const std::size_t count = std::min(buffer.size(), content_.size() - position_);
    std::copy_n(content_.data() + position_, count, buffer.data());
    position_ += count;
    return count;
  }
  void Close() override {}
  // No file of the host's: nothing to tell of it, and nobody to lock out.
  std::optional<FileState> state() override { return std::nullopt; }
  void Lock() override {}
  void KeepWritersOut(bool /*kept_out*/) override {}

 private:
  std::string_view content_;
  std::size_t position_ = 0;
};

// Every rule of a full table compiled into one working text, as the compile
// run does it.
void BM_CompileExceptionFullTable(benchmark::State& state) {
  const std::vector<std::string> rules = RealisticRules(kFullTable);
  std::size_t bytes = 0;
  for (const std::string& rule : rules) bytes += rule.size();
  std::string buffer;
  for (auto _ : state) {
    TextStore store;
    CompileContext context;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      context.current_exception_index = static_cast<int>(i);
      benchmark::DoNotOptimize(CompileExceptionInto(rules[i], buffer, context, store).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFullTable);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CompileExceptionFullTable);

// A whole file-mode run, "src.exc out.exs", on the in-memory host: banner,
// loading, compiling with the progress line, report and object file.
void BM_RunProgramFullTable(benchmark::State& state) {
  const std::string source = FullTableSource();
  {
    FakePlatform check("src.exc out.exs");
    check.AddFile("src.exc", source);
    if (RunProgram(check) != 0 || !check.file("out.exs")) {
      state.SkipWithError("the full table does not compile");
      return;
    }
  }
  for (auto _ : state) {
    FakePlatform fake("src.exc out.exs");
    fake.AddFile("src.exc", source);
    benchmark::DoNotOptimize(RunProgram(fake));
  }
  state.SetItemsProcessed(state.iterations() * kFullTable);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_RunProgramFullTable);

// The check of a full table's text, as the language server checks an
// editor's document at each change.
void BM_CheckFullTable(benchmark::State& state) {
  const std::string source = FullTableSource();
  FakePlatform fake;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckText(fake, "src.exc", source).rules);
  }
  state.SetItemsProcessed(state.iterations() * kFullTable);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_CheckFullTable);

// The source line reader over a large file of rule lines ending in CR LF.
void BM_SourceLineReader(benchmark::State& state) {
  const auto line_count = static_cast<int>(state.range(0));
  const std::string source = SourceOf(RealisticRules(line_count));
  std::string line;
  for (auto _ : state) {
    MemoryFile file(source);
    SourceLineReader reader(file);
    int lines = 0;
    while (!reader.AtEnd()) {
      reader.ReadLine(line, TextStore::kCapacity);
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * line_count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_SourceLineReader)->Arg(kFullTable)->Arg(200'000);

}  // namespace
}  // namespace syllabra
