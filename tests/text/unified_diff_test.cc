/*
 * Checks UnifiedDiff in three ways: against exact expected texts, with a small patcher written
 * here that applies diffs of short random texts, and by handing diffs of large files to patch and,
 * where it runs, git apply. The short texts are also checked for the fewest changed lines, which a
 * table of size old by new finds; the large ones are only checked for giving the new text back.
 * LinesOf decides what counts as a line for the generator, the patcher and that table alike. Each
 * random test passes one generator with a fixed seed by reference, so a draw added anywhere
 * changes every text after it.
 */
#include "text/unified_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/shell.h"

namespace syllabra {
namespace {

// Numbered lines "1\n" to "N\n", the test's file of N lines.
std::string Numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "\n";
  return text;
}

// `text` with line `number` (from 1) replaced by `line`.
std::string WithLine(std::string text, int number, const std::string& line) {
  // Each find moves `start` just past one more line end, so after number - 1 turns it is the first
  // byte of the wanted line. That line must exist and end in '\n': on npos the + 1 would wrap to
  // 0. `line` brings its own line end, since the old one is replaced too.
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) start = text.find('\n', start) + 1;
  text.replace(start, text.find('\n', start) + 1 - start, line);
  return text;
}

TEST(UnifiedDiff, Cases) {
  struct Row {
    const char* name;
    std::string file;
    std::string before;
    std::string after;
    std::size_t context;
    std::string diff;
  };
  const std::string twenty = Numbered(20);
  const Row rows[] = {
      {"the same texts", "t.exc", "a\nb\n", "a\nb\n", 3, ""},
      {"one line of a long file, with three lines of context", "t.exc", twenty,
       WithLine(twenty, 10, "ten\n"), 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+ten\n 11\n 12\n 13\n"},
      {"changes six lines apart share a hunk", "t.exc", twenty,
       WithLine(WithLine(twenty, 5, "five\n"), 12, "twelve\n"), 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -2,14 +2,14 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n 9\n 10\n"
       " 11\n-12\n+twelve\n 13\n 14\n 15\n"},
      {"changes seven lines apart are two hunks", "t.exc", twenty,
       WithLine(WithLine(twenty, 5, "five\n"), 13, "thirteen\n"), 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"
       "@@ -10,7 +10,7 @@\n 10\n 11\n 12\n-13\n+thirteen\n 14\n 15\n 16\n"},
      {"no context", "t.exc", twenty, WithLine(twenty, 2, "two\n"), 0,
       "--- a/t.exc\n+++ b/t.exc\n@@ -2 +2 @@\n-2\n+two\n"},
      {"lines added to an empty file", "t.exc", "", "a\nb\n", 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"every line removed", "t.exc", "a\nb\n", "", 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1,2 +0,0 @@\n-a\n-b\n"},
      {"a line inserted with no context names the line before", "t.exc", "a\nb\n", "a\nx\nb\n", 0,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1,0 +2 @@\n+x\n"},
      {"last lines without a line end", "t.exc", "x", "y", 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1 +1 @@\n-x\n\\ No newline at end of file\n"
       "+y\n\\ No newline at end of file\n"},
      {"an unchanged last line without a line end as context", "t.exc", "a\nb", "A\nb", 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1,2 +1,2 @@\n-a\n+A\n b\n\\ No newline at end of file\n"},
      {"a line end added at the end", "t.exc", "a\nb", "a\nb\n", 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"CR LF line ends are part of the lines", "t.exc", "; c\r\n(a)b=ae\r\n", "; c\r\n(A)B=AE\r\n",
       3, "--- a/t.exc\n+++ b/t.exc\n@@ -1,2 +1,2 @@\n ; c\r\n-(a)b=ae\r\n+(A)B=AE\r\n"},
      {"removals come before additions", "t.exc", "a\nb\nc\n", "a\nB\nC\n", 3,
       "--- a/t.exc\n+++ b/t.exc\n@@ -1,3 +1,3 @@\n a\n-b\n-c\n+B\n+C\n"},
      {"a name with a blank, a tab and a quote is quoted", "my \"new\"\tfile.exc", "a\n", "b\n", 3,
       "--- \"a/my \\\"new\\\"\\tfile.exc\"\n+++ \"b/my \\\"new\\\"\\tfile.exc\"\n@@ -1 +1 @@\n"
       "-a\n+b\n"},
      {"a control character of a name as octal", "t\x1b.exc", "a\n", "b\n", 3,
       "--- \"a/t\\033.exc\"\n+++ \"b/t\\033.exc\"\n@@ -1 +1 @@\n-a\n+b\n"},
      {"bytes above 127 of a name stay as they are", "\xd1\x81\xff.exc", "a\n", "b\n", 3,
       "--- a/\xd1\x81\xff.exc\n+++ b/\xd1\x81\xff.exc\n@@ -1 +1 @@\n-a\n+b\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(UnifiedDiff(row.file, row.before, row.after, row.context), row.diff);
  }
}

// The lines of `text`, each with its line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    // A last line without '\n' makes find return npos, which min turns into the last index, so
    // `end` becomes the text's size. For "a\nb" the ends are 2 and then 3, giving "a\n" and "b".
    // An empty text has no lines.
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The fewest lines removed and added that turn `a` into `b`: those that no
// longest common subsequence holds.
std::size_t FewestChanges(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // common[i][j] is the length of the longest common subsequence of a from line i on and b from
  // line j on. The extra last row and column stay 0, for a side that has run out. Filling from the
  // end upwards means the three neighbours read are already final.
  std::vector<std::vector<std::size_t>> common(a.size() + 1,
                                               std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  // Lines in the common subsequence are kept, and each is counted once in both sizes. For lines a,
  // b against a, c one line is common, so 2 + 2 - 2 = 2: one removal and one addition.
  return a.size() + b.size() - 2 * common[0][0];
}

// A text of `count` lines, each one of `kinds` short lines, the last one
// without its line end now and then: few kinds, many equal lines, which is
// where a diff goes wrong.
std::string RandomText(std::mt19937& random, std::size_t count, unsigned kinds) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += static_cast<char>('a' + random() % kinds);
    text += '\n';
  }
  if (!text.empty() && random() % 4 == 0) text.pop_back();
  return text;
}

// `text` edited at random: lines removed, replaced and inserted, about one
// line in `rarity`.
std::string Edited(std::mt19937& random, const std::string& text, unsigned kinds, unsigned rarity) {
  std::string edited;
  for (const std::string& line : LinesOf(text)) {
    // Three of the 3 * rarity rolls change something: rarity 1 touches every line, rarity 20 about
    // one in 20.
    const unsigned roll = random() % (3 * rarity);
    if (roll == 0) continue;
    // The new lines go before the current one, which is kept. With kinds 3 they may also be d or
    // e, which the old text lacks. RandomText may leave off the last line end, and the run's last
    // line then merges with the line that follows.
    if (roll == 1) edited += RandomText(random, 1 + random() % 3, kinds + 2);
    if (roll != 2) edited += line;
  }
  // Gives the text a last line without a line end, or lengthens the last line if that has none
  // already.
  if (random() % 4 == 0) edited += "end";
  return edited;
}

// Applies a diff as patch does, checking every line it names; counts the
// lines it removes and adds. Fails the test where the diff does not fit.
std::string Applied(const std::string& before, const std::string& diff, std::size_t& changes) {
  const std::vector<std::string> old_lines = LinesOf(before);
  std::vector<std::string> lines = LinesOf(diff);
  std::string after;
  std::size_t next_old = 0;
  changes = 0;
  std::size_t k = 2;  // after the header's two lines
  while (k < lines.size()) {
    unsigned old_start = 0;
    unsigned old_count = 1;
    unsigned new_start = 0;
    unsigned new_count = 1;
    const std::string& header = lines[k];
    // One attempt for each way the two counts can be left out; an omitted count keeps its default
    // of 1. A failed attempt stores only the numbers before its mismatch, and the matching format
    // reads those again. "@@ -1,0 +2 @@" gives three numbers to the first format, one to the
    // second, and matches the third with new_count still 1.
    if (std::sscanf(header.c_str(), "@@ -%u,%u +%u,%u @@", &old_start, &old_count, &new_start,
                    &new_count) != 4 &&
        std::sscanf(header.c_str(), "@@ -%u +%u,%u @@", &old_start, &new_start, &new_count) != 3 &&
        std::sscanf(header.c_str(), "@@ -%u,%u +%u @@", &old_start, &old_count, &new_start) != 3) {
      EXPECT_EQ(std::sscanf(header.c_str(), "@@ -%u +%u @@", &old_start, &new_start), 2) << header;
    }
    const std::size_t start = old_count == 0 ? old_start : old_start - 1;
    EXPECT_GE(start, next_old) << "hunks in order: " << header;
    while (next_old < start && next_old < old_lines.size()) after += old_lines[next_old++];
    unsigned old_seen = 0;
    unsigned new_seen = 0;
    // Text lines in a hunk carry a mark in front, so a line that begins with '@' can only be the
    // next header, even where the file's own lines start with '@'.
    for (++k; k < lines.size() && lines[k][0] != '@'; ++k) {
      const char mark = lines[k][0];
      std::string text = lines[k].substr(1);
      // This marker speaks of the line above it. The '\n' that ended that line in the diff is not
      // part of the file's text, so it is dropped, and the marker itself is passed over.
      if (k + 1 < lines.size() && lines[k + 1] == "\\ No newline at end of file\n") {
        text.pop_back();
        ++k;
      }
      if (mark != ' ') ++changes;
      // A context line passes both this test and the one for '-': it must match the old text and
      // is also copied to the new one.
      if (mark != '+') {
        EXPECT_EQ(next_old < old_lines.size() ? old_lines[next_old] : "(past the end)", text);
        ++next_old;
        ++old_seen;
      }
      if (mark != '-') {
        after += text;
        ++new_seen;
      }
    }
    EXPECT_EQ(old_seen, old_count) << header;
    EXPECT_EQ(new_seen, new_count) << header;
  }
  while (next_old < old_lines.size()) after += old_lines[next_old++];
  return after;
}

// Small random texts of few kinds of lines: every diff turns the old text
// into the new one, with as few changed lines as can be.
TEST(UnifiedDiff, FewestChangesThatGiveTheNewText) {
  std::mt19937 random(29);
  for (int round = 0; round < 3000; ++round) {
    const unsigned kinds = 1 + random() % 5;
    const std::string before = RandomText(random, random() % 30, kinds);
    // Half the rounds compare unrelated texts and half a text with its own edited copy, so both
    // mostly different and mostly equal inputs occur.
    const std::string after = random() % 2 == 0 ? RandomText(random, random() % 30, kinds)
                                                : Edited(random, before, kinds, 1 + random() % 4);
    const std::size_t context = random() % 5;
    SCOPED_TRACE("before:\n" + before + "\nafter:\n" + after);
    const std::string diff = UnifiedDiff("t.exc", before, after, context);
    // Equal texts must give an empty diff, without even the two file lines that Applied skips.
    if (before == after) {
      EXPECT_EQ(diff, "");
      continue;
    }
    std::size_t changes = 0;
    EXPECT_EQ(Applied(before, diff, changes), after) << diff;
    EXPECT_EQ(changes, FewestChanges(LinesOf(before), LinesOf(after))) << diff;
  }
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps "\n" and "\r\n" as they are on every platform. The temporary stream closes
  // at the end of the statement, so the file is complete before a command reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Large files edited at random, with so many changes among equal lines that
// the search settles for a near-fewest edit: patch and git apply take
// every diff and give the new file back. A formatter's every line end
// changed is one of them.
TEST(UnifiedDiff, PatchAndGitApplyGiveTheNewFileBack) {
  const ScratchFolder folder;
  int status = 0;
  const std::string patch_version = Shell(folder.path(), "patch --version", status);
  if (status != 0) GTEST_SKIP() << "no patch here: " << patch_version;
  // The comma runs the command first and then tests the status it set. Without git only the git
  // apply half of each row is left out, while a missing patch skips the whole test.
  const bool has_git = (Shell(folder.path(), "git --version", status), status == 0);

  std::mt19937 random(2048);
  struct Row {
    std::string before;
    std::string after;
  };
  std::vector<Row> rows;
  for (const std::size_t count : {3000u, 40000u}) {
    for (const unsigned kinds : {3u, 40u, 5000u}) {
      std::string before = RandomText(random, count, kinds);
      // With 3 kinds about every second line is changed, otherwise about one in 20.
      std::string after = Edited(random, before, kinds, kinds == 3 ? 2 : 20);
      rows.push_back({std::move(before), std::move(after)});
    }
  }
  const std::string lf = Numbered(30000);
  std::string crlf;
  // "1\n" becomes "1\r\n", so no line of the old file equals one of the new.
  for (const std::string& line : LinesOf(lf)) crlf += line.substr(0, line.size() - 1) + "\r\n";
  rows.push_back({lf, crlf});

  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& row = rows[k];
    SCOPED_TRACE("row " + std::to_string(k));
    const std::string diff = UnifiedDiff("t.exc", row.before, row.after);
    WriteBytes(folder.path() / "t.diff", diff);
    WriteBytes(folder.path() / "t.exc", row.before);
    // -p1 strips the a/ and b/ in front of the name, so the diff applies to t.exc in this folder.
    const std::string patched = Shell(folder.path(), "patch -p1 --quiet < t.diff", status);
    EXPECT_EQ(status, 0) << patched;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of tens of thousands of
    // lines.
    EXPECT_TRUE(ReadBytes(folder.path() / "t.exc") == row.after) << "patch -p1";
    if (!has_git) continue;
    // patch has rewritten t.exc in place, so the old text must be put back before git apply can
    // fit the same diff.
    WriteBytes(folder.path() / "t.exc", row.before);
    const std::string applied = Shell(folder.path(), "git apply t.diff", status);
    EXPECT_EQ(status, 0) << applied;
    EXPECT_TRUE(ReadBytes(folder.path() / "t.exc") == row.after) << "git apply";
  }
}

}  // namespace
}  // namespace syllabra
