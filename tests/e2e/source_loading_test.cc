// How a source file is cut into rules: line ends, Ctrl-Z, comment and
// empty lines, long lines, the limit of 2001 rules and the text store.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

constexpr int kMaxRules = 2001;

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A run over in.exc that compiles into out.exs; `ram` is the report's total.
Case Loads(std::string name, std::string source, std::vector<std::string> compiled, int ram) {
  const Tree before = {{"in.exc", File(std::move(source))}};
  const int count = static_cast<int>(compiled.size());
  return Case(std::move(name))
      .Args({"in.exc", "out.exs"})
      .Files(before)
      .Stdout(Banner() + Report({"IN.EXC", ProgressLinesFor(count), ram, "OUT.EXS"}))
      .Status(0)
      .FilesAfter(With(before, {{"out.exs", File(PlainObject(compiled))}}));
}

// A run that ends while the source is loaded, before anything is compiled.
Case Fails(std::string name, std::string source, std::string report) {
  return Case(std::move(name))
      .Args({"in.exc", "out.exs"})
      .Files({{"in.exc", File(std::move(source))}})
      .Stdout(Banner() + report)
      .Status(2);
}

// Rules and what they compile to; each adds its length less 2 to the total.
const char kNode[] = "(A)NODE=AE";  // (A)NODEey; adds 8
const char kNodeCompiled[] = "(A)NODEey;";
const char kSh[] = "(B)=SH";  // (B)ed; adds 4
const char kShCompiled[] = "(B)ed;";
const char kOw[] = "(C)=OW";  // (C)eh; adds 4
const char kOwCompiled[] = "(C)eh;";
const char kAa[] = "(D)=AA";  // (D)ez; adds 4
const char kAaCompiled[] = "(D)ez;";

std::vector<Case> LineRows() {
  const std::string node = kNode;
  const std::string sh = kSh;
  const std::string long_pattern = "(" + std::string(295, 'A') + ")=AE";  // 300 characters
  const std::string line_128 = "(" + std::string(123, 'B') + ")=AE";
  return {
      Loads("crlf_line_ends", node + "\r\n" + sh + "\r\n", {kNodeCompiled, kShCompiled}, 12),
      // A CR alone ends a line and the byte after it is the next line's first.
      Loads("cr_alone", node + "\r" + sh + "\r" + kOw, {kNodeCompiled, kShCompiled, kOwCompiled},
            16),
      Loads("lf_alone", node + "\n" + sh + "\n", {kNodeCompiled, kShCompiled}, 12),
      Loads("mixed_line_ends", node + "\r\n" + sh + "\r" + kOw + "\n" + kAa,
            {kNodeCompiled, kShCompiled, kOwCompiled, kAaCompiled}, 20),
      Loads("cr_then_crlf_gives_an_empty_line", node + "\r\r\n" + sh + "\r\n",
            {kNodeCompiled, kShCompiled}, 12),
      Loads("lf_then_cr_gives_an_empty_line", node + "\n\r" + sh, {kNodeCompiled, kShCompiled}, 12),
      Loads("last_line_without_line_end", node + "\r\n" + sh, {kNodeCompiled, kShCompiled}, 12),
      // Lines have any length.
      Loads("rule_of_300_characters", long_pattern + "\r\n", {"(" + std::string(295, 'A') + ")ey;"},
            298),
      Loads("rule_of_128_characters", line_128 + "\r\n" + sh + "\r\n",
            {"(" + std::string(123, 'B') + ")ey;", kShCompiled}, 126 + 4),
      Loads("comment_of_200_characters", ";" + std::string(199, '(') + "\r\n" + node + "\r\n",
            {kNodeCompiled}, 8),
      // Ctrl-Z ends the file wherever it stands.
      Loads("ctrl_z_inside_a_line", node + "\r\n" + sh + "\x1a" + kOw + "\r\n",
            {kNodeCompiled, kShCompiled}, 12),
      Loads("ctrl_z_at_line_start", node + "\r\n\x1a" + sh + "\r\n", {kNodeCompiled}, 8),
      Loads("ctrl_z_after_the_last_line", node + "\r\n" + sh + "\r\n\x1a",
            {kNodeCompiled, kShCompiled}, 12),
      Loads("ctrl_z_first", "\x1a" + node + "\r\n", {}, 0),
      Loads("ctrl_z_ends_a_comment", ";x\x1a" + node + "\r\n", {}, 0),
      // Empty lines and comments take no slot; a ";" later in a line is
      // part of the rule.
      Loads("empty_lines_and_comments",
            "\r\n;one\r\n" + node + "\r\n\r\n;two\r\n\n" + sh + "\r\n\r\n",
            {kNodeCompiled, kShCompiled}, 12),
      Loads("semicolon_inside_a_rule", "(A)B=AE ;1\r\n", {"(A)Bey;1;"}, 7),
      Loads("no_bytes", "", {}, 0),
      Loads("only_comments_and_empty_lines", ";a\r\n\r\n;b\r\n", {}, 0),
      // Any byte but a line end may stand in a rule, and is written as it is.
      Loads("nul_byte_in_a_rule",
            std::string("(A)B=1\0"
                        "2\r\n",
                        10),
            {std::string("(A)Be1\0"
                         "2;",
                         9)},
            7),
  };
}

class SourceLinesTest : public CaseTest {};
TEST_P(SourceLinesTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, SourceLinesTest, ::testing::ValuesIn(LineRows()), CaseTestName);

// The 2001 rules of a full table: "(A)=" compiles to "(A)e;", adding 3.
const char kShortRule[] = "(A)=";
const char kShortCompiled[] = "(A)e;";

Case LoadsFullTable(std::string name, std::string source) {
  return Loads(std::move(name), std::move(source),
               std::vector<std::string>(kMaxRules, kShortCompiled), 3 * kMaxRules);
}

// 2001 rules with empty lines before them, placed so that the CR LF after
// the last rule is cut between two reads of `block` bytes. An LF taken for
// a line of its own would be a further line, and so error 9.
std::string FullTableEndingAcross(std::size_t block) {
  const std::string rules = Repeated(std::string(kShortRule) + "\r\n", kMaxRules);
  const std::size_t padding = block - (rules.size() - 1);  // the CR ends at block - 1
  std::string source = padding % 2 == 1 ? "\n" : "";
  source += Repeated("\r\n", static_cast<int>(padding / 2));
  return source + rules;
}

std::vector<Case> LimitRows() {
  const std::string full = Repeated(std::string(kShortRule) + "\r\n", kMaxRules);
  const std::string limit = FatalReport(9, "Exception limit exceeded.");
  return {
      LoadsFullTable("full_table", full),
      LoadsFullTable("full_table_without_last_line_end", full.substr(0, full.size() - 2)),
      LoadsFullTable("full_table_then_ctrl_z", full + "\x1a;more\r\n"),
      LoadsFullTable("full_table_with_cr_line_ends",
                     Repeated(std::string(kShortRule) + "\r", kMaxRules)),
      LoadsFullTable("full_table_crlf_across_16_kib", FullTableEndingAcross(16 * 1024)),
      LoadsFullTable("full_table_crlf_across_32_kib", FullTableEndingAcross(32 * 1024)),
      LoadsFullTable("full_table_crlf_across_64_kib", FullTableEndingAcross(64 * 1024)),
      LoadsFullTable("full_table_crlf_across_128_kib", FullTableEndingAcross(128 * 1024)),
      // Any further line, whatever it holds, is one too many.
      Fails("full_table_then_rule", full + kShortRule + "\r\n", limit),
      Fails("full_table_then_empty_line", full + "\r\n", limit),
      Fails("full_table_then_comment", full + ";end\r\n", limit),
      Fails("full_table_then_blank", full + " ", limit),
      Fails("full_table_then_lf", full + "\n", limit),
      // The store of 32,768 bytes holds every text of the run.
      Fails("line_longer_than_the_store", std::string(40000, 'A') + "\r\n", FatalReport(14)),
      // Appended, not "literal" + string: g++ 12 warns falsely (-Wrestrict) on
      // that at -O3.
      Fails("comment_longer_than_the_store", std::string(";").append(40000, 'A').append("\r\n"),
            FatalReport(14)),
      Fails("lines_together_longer_than_the_store",
            Repeated("(A)=" + std::string(16, 'A') + "\r\n", 1200), FatalReport(14)),
  };
}

class SourceLimitsTest : public CaseTest {};
TEST_P(SourceLimitsTest, Run) { ExpectCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, SourceLimitsTest, ::testing::ValuesIn(LimitRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
