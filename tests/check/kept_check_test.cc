// The check kept from one change to the next against a check of the whole
// text from scratch, after every change of long random edit scripts.
#include "check/kept_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "check/check_source.h"
#include "platform/memory/text_input_file.h"
#include "source/exception_table.h"

namespace syllabra {
namespace {

// The text's lines as an editor holds them: CR LF, CR and LF each end
// one, and the last is what follows the last line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Everything a finding carries, as text.
std::string Whole(const CheckedSource& checked) {
  std::string text = "rules " + std::to_string(checked.rules) + ", store " +
                     std::to_string(checked.store_used) + ", RAM " +
                     std::to_string(checked.ram_used) + "\n";
  for (const Finding& finding : checked.findings) {
    text += finding.code + " [" + std::to_string(finding.range.start) + "," +
            std::to_string(finding.range.end) + ")";
    if (finding.exact_duplicate) text += " changes nothing";
    if (finding.limit) text += " error " + std::to_string(*finding.limit);
    if (finding.fix) text += " fix \"" + finding.fix->text + "\" " + finding.fix_title;
    text += "\n" + FindingDiagnostic(finding, "t.exc", {});
  }
  return text;
}

// A check of `text` from scratch, with `used` bytes of the store taken
// before it, as the run's names take them.
std::string FromScratch(const std::string& text, std::size_t used) {
  TextStore store;
  const TextCharge names(store, used);
  SourceChecker checker(store, "t.exc", WarningSwitches());
  TextInputFile input(text, "t.exc");
  checker.Check(input);
  CheckedSource checked;
  checked.findings = checker.TakeFindings();
  checked.rules = checker.rule_count();
  checked.store_used = checker.store_used();
  checked.ram_used = checker.ram_used();
  return Whole(checked);
}

// A text kept as the editor changes it: each change is given to the kept
// check as the lines it replaced, found by the lines that stand before and
// after it.
class EditedText {
 public:
  EditedText(std::string text, std::size_t used)
      : text_(std::move(text)),
        lines_(LinesOf(text_)),
        used_(used),
        names_(store_, used),
        kept_("t.exc", store_) {
    kept_.Replace(0, 0, lines_, lines_.size());
  }

  void Change(std::size_t at, std::size_t removed, const std::string& inserted) {
    text_.replace(at, removed, inserted);
    std::vector<std::string> now = LinesOf(text_);
    std::size_t before = 0;
    while (before < lines_.size() && before < now.size() && lines_[before] == now[before]) ++before;
    std::size_t after = 0;
    while (after < lines_.size() - before && after < now.size() - before &&
           lines_[lines_.size() - 1 - after] == now[now.size() - 1 - after]) {
      ++after;
    }
    kept_.Replace(before, lines_.size() - before - after, now, now.size() - before - after);
    lines_ = std::move(now);
  }

  const std::string& text() const { return text_; }
  std::string Kept() { return Whole(kept_.Check()); }
  std::string Scratch() const { return FromScratch(text_, used_); }

 private:
  std::string text_;
  std::vector<std::string> lines_;
  std::size_t used_;
  TextStore store_;
  TextCharge names_;  // as the run's names take the store
  KeptCheck kept_;
};

// What edits are made of: line ends that make and break CR LF pairs,
// rules that repeat and conflict, faults, comments, a byte order mark and
// a Ctrl-Z.
const std::vector<std::string> kPieces = {"\r",
                                          "\n",
                                          "\r\n",
                                          "(A)B=AE",
                                          "(A)B=EH",
                                          "(A)B=AE",
                                          "(C)D=AE N",
                                          ";note",
                                          "(",
                                          ")",
                                          "=",
                                          "AE",
                                          "QQ",
                                          " ",
                                          "(E)F=TA",
                                          "C",
                                          "\xEF\xBB\xBF",
                                          "\x1A",
                                          "(\xC9)=EY",
                                          "(A)N1=AE",
                                          "e",
                                          ";",
                                          "(X)=OW",
                                          "X"};

std::string RandomPieces(std::mt19937& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kPieces[random() % kPieces.size()];
  return text;
}

// The store's room left for the rules: the text store less what the
// table's slot list and `left` bytes take.
std::size_t UsedLeaving(std::size_t left) {
  return TextStore::kCapacity - TextStore::CostOfSlotList(ExceptionTable::kSlotCount) - left;
}

void RunScript(std::string text, std::size_t used, unsigned seed, int changes) {
  std::mt19937 random(seed);
  EditedText edited(std::move(text), used);
  ASSERT_EQ(edited.Kept(), edited.Scratch());
  for (int step = 0; step < changes; ++step) {
    const std::size_t size = edited.text().size();
    const std::size_t at = size == 0 ? 0 : random() % (size + 1);
    const std::size_t removed = std::min<std::size_t>(size - at, random() % 12);
    const std::string inserted = RandomPieces(random, static_cast<int>(random() % 4));
    edited.Change(at, removed, inserted);
    SCOPED_TRACE("step " + std::to_string(step) + ", text:\n" + edited.text());
    ASSERT_EQ(edited.Kept(), edited.Scratch());
  }
}

TEST(KeptCheck, EqualsACheckFromScratchAfterEveryChange) {
  struct Row {
    const char* name;
    std::size_t used;  // by the names, before the table
    int rules;         // of the text to begin with
  };
  const Row rows[] = {
      {"a short source, room to spare", 40, 30},
      // Rules cross the store's limit as they are loaded, then come back.
      {"the store full at the load", UsedLeaving(200), 30},
      // Every rule loads, but compiling them runs out of the store.
      {"the store full at the compile", UsedLeaving(420), 30},
      // At the table's limit, lines come and go past the 2001st rule.
      {"the table full", 40, 1998},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::mt19937 random(seed);
      std::string text;
      for (int i = 0; i < row.rules; ++i) {
        text += "(A)N" + std::to_string(random() % 40) + "=AE N\r\n";
      }
      RunScript(text, row.used, seed, row.rules > 100 ? 60 : 400);
    }
  }
}

// Rows where one change turns what the lines around it are.
TEST(KeptCheck, EqualsACheckFromScratchAtEachTurn) {
  struct Row {
    const char* text;
    std::size_t at;
    std::size_t removed;
    const char* inserted;
  };
  const Row rows[] = {
      {"(A)B=AE\r(A)B=AE\r\n", 8, 0, "\n"},             // a CR that becomes CR LF
      {"(A)B=AE\r\n(A)B=AE\r\n", 8, 1, ""},             // and back
      {"(A)B=AE\r\n(C)D=EH", 9, 0, "(A)B=EH\r\n"},      // a conflict made
      {"(A)B=AE\r\n(A)B=EH\r\n(A)B=AE\r\n", 0, 9, ""},  // its first rule goes
      {"(A)B=AE\r\n(C)D=EH\r\n", 0, 0, "\x1A"},         // a Ctrl-Z ends the source at once
      {"(A)B=AE\x1A\r\n(C)D=EH\r\n", 7, 1, ""},         // and no more
      {"(A)B=AE\r\n", 9, 0, "x"},                       // a last line without its end
      {"(A)B=AE", 0, 0, "\xEF\xBB\xBF"},                // a byte order mark
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EditedText edited(row.text, 40);
    edited.Change(row.at, row.removed, row.inserted);
    EXPECT_EQ(edited.Kept(), edited.Scratch());
  }
}

}  // namespace
}  // namespace syllabra
