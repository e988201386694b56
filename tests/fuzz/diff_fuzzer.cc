// compile --diff on two versions made of the input: its first byte b cuts
// the rest at b / 255 of its length into A and B, each read by content as
// a source, an object file or nothing.
//
// For any two: a whole run answers 0, 1 or 2, with changes on standard
// output only at 1 and diagnostics only at 2, and writes no file. A version
// against itself has no change, and the changes of B against A are those
// of A against B, each turned round. A source that compiles has no change
// against the object file a compile run writes of it, in each layout,
// either way round.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compare/rule_changes.h"
#include "compare/table_version.h"
#include "driver/memory_run.h"
#include "driver/run_program.h"
#include "fuzz/fuzz_check.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

int CheckWholeRun(const std::string& a, const std::string& b) {
  FakePlatform fake;
  fake.SetArguments({"--diff", "a", "b"});
  fake.AddFile("a", a);
  fake.AddFile("b", b);
  const int status = RunProgram(fake);
  FUZZ_CHECK(status == 0 || status == 1 || status == 2);
  FUZZ_CHECK(fake.console_bytes().empty() == (status != 1));
  FUZZ_CHECK(fake.diagnostic_bytes().empty() == (status != 2));
  FUZZ_CHECK(fake.files_created().empty());
  return status;
}

ChangeKind Reversed(ChangeKind kind) {
  if (kind == ChangeKind::kAdded) return ChangeKind::kRemoved;
  if (kind == ChangeKind::kRemoved) return ChangeKind::kAdded;
  return kind;
}

// Whether `backward` holds `change` turned round, once for each.
void CheckReversed(const std::vector<RuleChange>& forward,
                   const std::vector<RuleChange>& backward) {
  FUZZ_CHECK(forward.size() == backward.size());
  std::vector<bool> matched(backward.size());
  for (const RuleChange& change : forward) {
    bool found = false;
    for (std::size_t k = 0; k < backward.size() && !found; ++k) {
      const RuleChange& other = backward[k];
      found = !matched[k] && other.kind == Reversed(change.kind) &&
              other.old_rule == change.new_rule && other.new_rule == change.old_rule &&
              other.moved == change.moved && other.same_pattern == change.same_pattern &&
              other.old_framing == change.new_framing && other.new_framing == change.old_framing;
      if (found) matched[k] = true;
    }
    FUZZ_CHECK(found);
  }
}

void CheckAgainstOwnObjects(const Version& source, const std::string& text) {
  // The object takes its default name at the prompt.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"t.exc"}, {"t.exc", "/C"}, {"t.exc", "/A"}, {"t.exc", "/C", "/A"}}) {
    const MemoryRun run = RunInMemory(arguments, "t.exc", text);
    if (!run.object) continue;
    const Version object = ReadVersion("t.obj", *run.object);
    FUZZ_CHECK(object.problems.empty());
    FUZZ_CHECK(CompareVersions(source, object).empty());
    FUZZ_CHECK(CompareVersions(object, source).empty());
  }
}

void Check(std::string_view input) {
  if (input.empty()) return;
  const std::string_view rest = input.substr(1);
  const std::size_t cut = static_cast<unsigned char>(input[0]) * rest.size() / 255;
  const std::string a(rest.substr(0, cut));
  const std::string b(rest.substr(cut));
  CheckWholeRun(a, b);
  FUZZ_CHECK(CheckWholeRun(a, a) != 1);

  const Version va = ReadVersion("a", a);
  const Version vb = ReadVersion("b", b);
  FUZZ_CHECK(CompareVersions(va, va).empty());
  CheckReversed(CompareVersions(va, vb), CompareVersions(vb, va));
  if (va.kind == VersionKind::kSource && va.problems.empty()) CheckAgainstOwnObjects(va, a);
}

}  // namespace
}  // namespace syllabra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  syllabra::Check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
