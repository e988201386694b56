#include "compiler/compile_exception.h"

#include <gtest/gtest.h>

#include "compiler/rule_syntax_error.h"
#include "errors/fatal_error.h"

namespace syllabra {
namespace {

struct CompileCase {
  std::string rule;
  std::string compiled;
};

std::string Compiled(std::string rule, CompileContext& context) {
  TextStore store;
  CompileException(rule, context, store);
  EXPECT_EQ(store.used(), 0u) << "the working copies are given back";
  return rule;
}

std::string Compiled(std::string rule) {
  CompileContext context;
  return Compiled(std::move(rule), context);
}

TEST(CompileException, CompilesTheWorkedExamples) {
  const CompileCase cases[] = {
      {"(A)NODE=AE", "(A)NODEey;"},
      {"(a)node=ae", "(A)NODEey;"},
      {"(PH)ONE=F OW N", "(PH)ONEeFhN;"},
      {"(A)B=EH1 L OW", "(A)Beq1Lh;"},
      {"(A)B=SH", "(A)Bed;"},
      {"(A)B=S H", "(A)BeSH;"},
      {"(A)B=C=AE", "(A)B=Cey;"},
      {"X=(A)=AE", "X=(A)ey;"},
      {"(=A=)B==AE", "(=A=)B=ey;"},
      {"(A)B=", "(A)Be;"},
      {"()=", "()e;"},
      {"C", "C;"},
      {"c", "C;"},
      {"", ""},
      {"(A)B=AA  AE", "(A)Bez y;"},
      {"(A)B=AA   AE", "(A)Bez y;"},
      {"(A)B=AA    AE", "(A)Bez  y;"},
      {"(A)B=AE ", "(A)Bey ;"},
      {"(A)B=AE  ", "(A)Bey ;"},
      {"(A)B=AE   ", "(A)Bey  ;"},
      {"(A)B= AE", "(A)Bey;"},
      {"(A)B=  AE", "(A)Be y;"},
      {"(A)B =AE", "(A)B ey;"},
      {"(A)B=CH JH", "(A)Besk;"},
      {"(A)B=AX DX IX KX NX PX TX", "(A)Beu<{>j`_;"},
      {"(A)B=()1,.!", "(A)Be()1,.!;"},
      {"(A)B=A\tB", "(A)BeA\tB;"},
      {"(A)B=a e", "(A)BeAE;"},
      {"(A)B=\xe9", "(A)Be\xe9;"},
      {"  (A)B=AE", "  (A)Bey;"},
      {"(A)B=\tAE", "(A)Be\ty;"},
      {"(A)B=(1)!", "(A)Be(1)!;"},
      {"(A)B=AA,AE", "(A)Bez,y;"},
      {"(A)B=1/2-3", "(A)Be1/2-3;"},
      {"(A)B=AE /H", "(A)Bey/H;"},
      {"(A)B=F OW N S T", "(A)BeFhNST;"},
      {"(\xe9)=AE", "(\xe9)ey;"},
      {"\xe9(A)=AE", "\xe9(A)ey;"},
      {"(A)=1\xe9", "(A)e1\xe9;"},
      {"(A)=\xe9=AE",
       "(A)=\xe9"
       "ey;"},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(Compiled(c.rule), c.compiled);
  }
}

TEST(CompileException, ReportsMalformedRulesAsGivenWithTheirNumber) {
  const std::string rules[] = {
      "A)B=AE",  // ")" before "("
      "A)(B=AE",
      "(A)B)=AE",
      "(A)(B)=AE",  // a second "("
      "(A=AE",      // no ")"
      "(A))=AE",    // a second ")"
      "(A)B AE",    // no "=" after ")"
      "A=B",        // no brackets
      "(a)b=ta",    // TA is no phoneme name
      "(A)B=TA",
      "(A)B=TA  ",
      "MEDICAL(1)",     // a file name with a bracket is a rule all the same
      "(A)NODE=AE /C",  // so is a rule followed by an option: its C stands alone
      "(A)B=C",
      "(A)B=X",
      "(A)B=J",
      "(A)B=Q",
      "(A)B=QU",
      "(A)B=C H",
      "(A)B=AEC",  // a lone C at the end
      "C ",        // no longer the single "C"
      " C",
      "CC",
      "(A)B=XA",
  };
  for (const std::string& rule : rules) {
    SCOPED_TRACE(rule);
    CompileContext context;
    context.current_exception_index = 2;
    try {
      Compiled(rule, context);
      ADD_FAILURE() << "compiled";
    } catch (const RuleSyntaxError& error) {
      EXPECT_EQ(error.exception_number(), 3);
      EXPECT_EQ(error.rule(), rule);
    }
  }
}

TEST(CompileException, CharactersAfterTheScanEndAreNotChecked) {
  EXPECT_EQ(Compiled("(A)B=(=AE"), "(A)B=(ey;");
  EXPECT_EQ(Compiled("(A)B=)(=AE"), "(A)B=)(ey;");
}

TEST(CompileException, SetsForeignCharactersOnlyUpToTheFirstEqualsAfterTheBracket) {
  const std::pair<std::string, bool> cases[] = {
      {"(\xe9)B=AE", true},    {"\xe9(A)=AE", true},   {"(A)\xe9=AE", true}, {"(A)B=\xe9", false},
      {"(A)B=\xe9=AE", false}, {"(A)B=AE", false},     {"", false},          {"C", false},
      {"(A)=1\xe9", false},    {"(A)=\xe9=AE", false},
  };
  for (const auto& [rule, foreign] : cases) {
    SCOPED_TRACE(rule);
    CompileContext context;
    Compiled(rule, context);
    EXPECT_EQ(context.foreign_characters, foreign);
  }
}

TEST(CompileException, NeverClearsForeignCharacters) {
  CompileContext context;
  context.foreign_characters = true;
  Compiled("(A)B=AE", context);
  EXPECT_TRUE(context.foreign_characters);
}

TEST(CompileException, RaisesOutOfStoreWhenTheReportCopyDoesNotFit) {
  TextStore store;
  StoredText filler(store, std::string(TextStore::kCapacity - 8, 'x'));
  std::string rule = "(A)NODE=AE";
  CompileContext context;
  try {
    CompileException(rule, context, store);
    FAIL() << "compiled";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), 14);
  }
}

TEST(SyntaxErrorReport, ShowsTheRuleOnTheBellLine) {
  EXPECT_EQ(SyntaxErrorReport(RuleSyntaxError(1, "(a)b=ta")),
            "\r\nINVALID SYNTAX\r\n\aException #1:  (a)b=ta\r\n");
  EXPECT_EQ(SyntaxErrorReport(RuleSyntaxError(2001, "")),
            "\r\nINVALID SYNTAX\r\n\aException #2001:  \r\n");
}

}  // namespace
}  // namespace syllabra
