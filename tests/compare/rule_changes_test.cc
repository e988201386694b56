// Two versions of a table compared rule by rule: each kind of change, what
// is and is not one, sources against objects, layouts, and moves.
#include "compare/rule_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/expected_output.h"

namespace syllabra {
namespace {

// ChangeLine is given the same two versions, in the same order, as the comparison, since the old
// rule of a change belongs to a and the new one to b.
std::vector<std::string> Changes(const Version& a, const Version& b) {
  std::vector<std::string> lines;
  for (const RuleChange& change : CompareVersions(a, b)) lines.push_back(ChangeLine(change, a, b));
  return lines;
}

std::vector<std::string> Changes(const std::string& a_name, const std::string& a,
                                 const std::string& b_name, const std::string& b) {
  return Changes(ReadVersion(a_name, a), ReadVersion(b_name, b));
}

// Rules one a line, each ended by CR LF.
std::string Source(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(CompareVersions, EachKindOfChangeBetweenTwoSources) {
  struct Row {
    const char* name;
    std::vector<std::string> old_lines;
    std::vector<std::string> new_lines;
    std::vector<std::string> changes;
  };
  // A line begins with the new place, or with the old one for a removed rule. Rules pair by
  // compiled pattern, first with first: of (A)=AE and (A)=EY against (A)=EY alone, the first pairs
  // and counts as changed, though the second is identical to the new one. A move is a change of
  // order, not of line number: from A B C D to B C A D, the rules B, C and D keep their order and
  // only A moved. When two neighbours swap, both are reported.
  const Row rows[] = {
      {"the same rules", {"(A)B=AE", "(C)=K"}, {"(A)B=AE", "(C)=K"}, {}},
      {"comments, blank lines, case and spacing that compile alike",
       {"; old", "(thyme)=t ay m", "(A)B= AE"},
       {"", "(THYME)=T AY M", "; new", "(A)B=AE"},
       {}},
      {"two blanks compile to a blank code",
       {"(THYME)=T AY M"},
       {"(THYME)=T  AY M"},
       {"b.exc:1: changed from a.exc:1: (THYME)=T AY M to T  AY M"}},
      {"removed", {"(A)=AE", "(B)=B", "(C)=K"}, {"(A)=AE", "(C)=K"}, {"a.exc:2: removed: (B)=B"}},
      {"added", {"(A)=AE", "(C)=K"}, {"(A)=AE", "(B)=B", "(C)=K"}, {"b.exc:2: added: (B)=B"}},
      {"changed", {"(A)=AE"}, {"(A)=EY"}, {"b.exc:1: changed from a.exc:1: (A)=AE to EY"}},
      {"changed to nothing",
       {"(A)=AE"},
       {"(A)="},
       {"b.exc:1: changed from a.exc:1: (A)=AE to nothing"}},
      {"a pattern that compiles alike is the same rule",
       {"(a)b=ae"},
       {"(A)B=EY"},
       {"b.exc:1: changed from a.exc:1: (A)B=AE to EY"}},
      {"a rule moved past two others",
       {"(A)=AE", "(B)=B", "(C)=K", "(D)=D"},
       {"(B)=B", "(C)=K", "(A)=AE", "(D)=D"},
       {"b.exc:3: moved from a.exc:1: (A)=AE"}},
      {"a block moved",
       {"(A)=AE", "(B)=B", "(C)=K", "(D)=D", "(E)=EH", "(F)=F"},
       {"(A)=AE", "(E)=EH", "(F)=F", "(B)=B", "(C)=K", "(D)=D"},
       {"b.exc:2: moved from a.exc:5: (E)=EH", "b.exc:3: moved from a.exc:6: (F)=F"}},
      {"two rules that swapped places both moved",
       {"(A)=AE", "(B)=B", "(C)=K"},
       {"(A)=AE", "(C)=K", "(B)=B"},
       {"b.exc:2: moved from a.exc:3: (C)=K", "b.exc:3: moved from a.exc:2: (B)=B"}},
      {"changed and moved",
       {"(A)=AE", "(B)=B", "(C)=K"},
       {"(B)=B", "(C)=K", "(A)=EY"},
       {"b.exc:3: changed and moved from a.exc:1: (A)=AE to EY"}},
      {"an insertion and a removal move nothing",
       {"(A)=AE", "(B)=B", "(C)=K"},
       {"(X)=K S", "(A)=AE", "(C)=K"},
       {"b.exc:1: added: (X)=K S", "a.exc:2: removed: (B)=B"}},
      {"rules of one pattern pair in order; a further one is added",
       {"(A)=AE", "(B)=B"},
       {"(A)=AE", "(B)=B", "(A)=EY"},
       {"b.exc:3: added with the pattern of b.exc:1: (A)=EY"}},
      {"the first of a pattern given twice is paired, and the second removed",
       {"(A)=AE", "(A)=EY"},
       {"(A)=EY"},
       {"b.exc:1: changed from a.exc:1: (A)=AE to EY",
        "a.exc:2: removed with the pattern of a.exc:1: (A)=EY"}},
      {"a removed rule stands before the first rule that stays after it",
       {"(A)=AE", "(B)=B", "(C)=K"},
       {"(A)=AE", "(X)=K S", "(C)=K"},
       {"a.exc:2: removed: (B)=B", "b.exc:2: added: (X)=K S"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The order of the lines is compared too. It follows the new version, with a removed rule put
    // before the first rule that stays after it: when X is added at the front and B goes from
    // between A and C, X comes first and B second.
    EXPECT_EQ(Changes("a.exc", Source(row.old_lines), "b.exc", Source(row.new_lines)), row.changes);
  }
}

TEST(CompareVersions, ObjectsBySourceAndLayout) {
  struct Row {
    const char* name;
    std::string old_name, old_bytes, new_name, new_bytes;
    std::vector<std::string> changes;
  };
  const std::string medical = MedicalSource();
  const std::vector<std::string> rules = MedicalRules();
  // These are compiled rules: the "ey" before the ";" is a code, not the phoneme name EY, and the
  // expected lines print it as AE. The first counts as the same rule as the first medical one, so
  // going from that to this list adds only the second, with its foreign character.
  const std::vector<std::string> foreign = {"(A)NODEey;", "(\xe9)ey;"};
  // A source has no layout of its own and is taken in that of the object it is set against, so
  // medical.exc differs from neither its plain nor its autoload object. Its "18G" record follows
  // from its rules: the byte E9 makes it "yes" against an autoload file, while against a plain
  // file the record is not compared. With /dev/null on one side, only rules are reported. A rule
  // of an object is placed by its number.
  const Row rows[] = {
      {"a source against its own object",
       "medical.exc",
       medical,
       "medical.exs",
       PlainObject(rules),
       {}},
      {"an object against its source",
       "medical.exa",
       AutoloadObject(rules),
       "medical.exc",
       medical,
       {}},
      {"two layouts of one source",
       "medical.exs",
       PlainObject(rules),
       "medical.exa",
       AutoloadObject(rules),
       {"medical.exa: layout changed from medical.exs: plain to autoload"}},
      {"chained against chained and autoload",
       "m.exh",
       ChainedObject(rules),
       "m.exa",
       ChainedAutoloadObject(rules),
       {"m.exa: layout changed from m.exh: chained to chained and autoload"}},
      {"an object's rules by record",
       "old.exs",
       PlainObject(rules),
       "new.exs",
       PlainObject({rules[0]}),
       {"old.exs, rule 2: removed: (PH)ONE=F OW N"}},
      {"a foreign rule added to an autoload file brings the \"18G\" record",
       "m.exa",
       AutoloadObject({rules[0]}),
       "n.exa",
       AutoloadObject(foreign, true),
       {"n.exa: \"18G\" record (foreign characters) changed from m.exa: no to yes",
        "n.exa, rule 2: added: (\xe9)=AE"}},
      {"a source compiled in the object's layout, with its own \"18G\" record",
       "m.exc",
       Source({"(A)NODE=AE", "(\xe9)=AE"}),
       "n.exa",
       AutoloadObject({rules[0]}),
       {"n.exa: \"18G\" record (foreign characters) changed from m.exc: yes to no",
        "m.exc:2: removed: (\xe9)=AE"}},
      {"in a plain file the record plays no part",
       "m.exc",
       Source({"(A)NODE=AE", "(\xe9)=AE"}),
       "n.exs",
       PlainObject(foreign),
       {}},
      {"nothing against a source: every rule added",
       "/dev/null",
       "",
       "medical.exc",
       medical,
       {"medical.exc:2: added: (A)NODE=AE", "medical.exc:3: added: (PH)ONE=F OW N"}},
      {"an object against nothing: every rule removed, no framing",
       "medical.exs",
       PlainObject(rules),
       "/dev/null",
       "",
       {"medical.exs, rule 1: removed: (A)NODE=AE",
        "medical.exs, rule 2: removed: (PH)ONE=F OW N"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Changes(row.old_name, row.old_bytes, row.new_name, row.new_bytes), row.changes);
  }
}

// Rules that moved one after another in both versions share a line.
TEST(ChangeLines, RulesMovedTogetherOnOneLine) {
  struct Row {
    const char* name;
    std::vector<std::string> old_lines;
    std::vector<std::string> new_lines;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"a block of three",
       {"(A)=AE", "(B)=B", "(C)=K", "(D)=D", "(E)=EH", "(F)=F", "(G)=G"},
       {"(E)=EH", "(F)=F", "(G)=G", "(A)=AE", "(B)=B", "(C)=K", "(D)=D"},
       {"b.exc:1: moved with the 2 rules after it from a.exc:5: (E)=EH"}},
      {"a block of two, and one rule on its own",
       {"(A)=AE", "(B)=B", "(C)=K", "(D)=D", "(E)=EH", "(F)=F", "(G)=G"},
       {"(F)=F", "(G)=G", "(A)=AE", "(B)=B", "(E)=EH", "(C)=K", "(D)=D"},
       {"b.exc:1: moved with the rule after it from a.exc:6: (F)=F",
        "b.exc:5: moved from a.exc:5: (E)=EH"}},
      {"two that swapped places stand apart",
       {"(A)=AE", "(B)=B", "(C)=K"},
       {"(A)=AE", "(C)=K", "(B)=B"},
       {"b.exc:2: moved from a.exc:3: (C)=K", "b.exc:3: moved from a.exc:2: (B)=B"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Version a = ReadVersion("a.exc", Source(row.old_lines));
    const Version b = ReadVersion("b.exc", Source(row.new_lines));
    EXPECT_EQ(ChangeLines(CompareVersions(a, b), a, b), row.lines);
  }
}

// The kinds and places of the changes, and their rules, for each row of a
// comparison in one direction equal those of the other read backwards.
TEST(CompareVersions, BackwardsTheSameChangesReversed) {
  // The tables bring out several kinds at once: the first (A) changes from AE to AX, the second is
  // removed, (X) is added, and others change their order.
  const std::string a = Source({"(A)=AE", "(B)=B", "(C)=K", "(A)=EY", "(D)=D", "(E)=EH"});
  const std::string b = Source({"(C)=K", "(A)=AX", "(E)=EH", "(B)=B", "(X)=K S", "(D)=D"});
  const Version va = ReadVersion("a.exc", a);
  const Version vb = ReadVersion("b.exc", b);
  const auto forward = CompareVersions(va, vb);
  const auto backward = CompareVersions(vb, va);
  // The loop below looks from forward to backward only, so a surplus change in the backward list
  // would show up just here.
  ASSERT_EQ(forward.size(), backward.size());
  // An added rule read backwards is a removed one; any other kind stays as it is.
  const auto reversed = [](ChangeKind kind) {
    return kind == ChangeKind::kAdded     ? ChangeKind::kRemoved
           : kind == ChangeKind::kRemoved ? ChangeKind::kAdded
                                          : kind;
  };
  for (const RuleChange& change : forward) {
    SCOPED_TRACE(ChangeLine(change, va, vb));
    // The old and new rule trade places as well. `moved` must agree, so which rules count as moved
    // may not depend on the direction. The position in the list is not compared.
    const auto match = std::find_if(backward.begin(), backward.end(), [&](const RuleChange& other) {
      return other.kind == reversed(change.kind) && other.old_rule == change.new_rule &&
             other.new_rule == change.old_rule && other.moved == change.moved;
    });
    EXPECT_NE(match, backward.end());
  }
}

}  // namespace
}  // namespace syllabra
