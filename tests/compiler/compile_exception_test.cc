#include "compiler/compile_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text_store.h"
#include "compiler/rule_syntax_error.h"
#include "compiler/worked_rules.h"
#include "errors/fatal_error.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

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

// Each worked example compiles as written, and turns on foreign characters
// only for a byte above 127 before the first "=" after the bracket.
TEST(CompileException, CompilesTheWorkedExamples) {
  for (const WorkedRule& row : kWorkedRules) {
    SCOPED_TRACE(row.given);
    CompileContext context;
    EXPECT_EQ(Compiled(std::string(row.given), context), row.compiled);
    EXPECT_EQ(context.foreign_characters, row.foreign);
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
      // The check's way, which goes on: the same fault, told and not raised.
      TextStore store;
      std::string buffer;
      const RuleCompiled outcome = CompileExceptionOrFault(rule, buffer, context, store);
      ASSERT_TRUE(outcome.fault.has_value());
      EXPECT_EQ(outcome.fault->column, error.column());
      EXPECT_EQ(outcome.fault->reason, error.reason());
      EXPECT_EQ(store.used(), 0u);
    }
  }
  // A rule that compiles gives the same text both ways.
  for (const WorkedRule& row : kWorkedRules) {
    CompileContext context;
    TextStore store;
    std::string buffer;
    const RuleCompiled outcome = CompileExceptionOrFault(row.given, buffer, context, store);
    EXPECT_FALSE(outcome.fault.has_value()) << row.given;
    EXPECT_EQ(outcome.compiled, row.compiled);
  }
}

TEST(CompileException, CharactersAfterTheScanEndAreNotChecked) {
  EXPECT_EQ(Compiled("(A)B=(=AE"), "(A)B=(ey;");
  EXPECT_EQ(Compiled("(A)B=)(=AE"), "(A)B=)(ey;");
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

// A compile run passes every rule through one working buffer: whatever the
// buffer held before, each rule comes out as it does on its own, the rule
// itself is left alone, and the store is charged as for a copy of it.
TEST(CompileExceptionInto, OneBufferForRulesLongAndShortGivesEachItsOwnResult) {
  const std::vector<std::string> rules = {
      "(A)B=AE",   "(PH)ONE=F OW N AX L AH JH IY", "c",   "",
      "(A)B=C=AE", "(S)TRONG=T R AO1 NX",          "()=", "(a)b=aa    ae ",
      "(A)=B",
  };
  std::string buffer = "left over from before, longer than any rule here";
  TextStore store;
  CompileContext context;
  for (const std::string& rule : rules) {
    SCOPED_TRACE(rule);
    const std::string before = rule;
    EXPECT_EQ(CompileExceptionInto(rule, buffer, context, store), Compiled(rule));
    EXPECT_EQ(rule, before);
    EXPECT_EQ(store.used(), 0u) << "the charge for the copy is given back";
  }
}

TEST(CompileExceptionInto, ARejectedRuleIsReportedAsGivenAndNothingStaysCharged) {
  std::string buffer;
  TextStore store;
  CompileContext context;
  context.current_exception_index = 6;
  try {
    CompileExceptionInto("(a)b=ta", buffer, context, store);
    FAIL() << "compiled";
  } catch (const RuleSyntaxError& error) {
    EXPECT_EQ(error.exception_number(), 7);
    EXPECT_EQ(error.rule(), "(a)b=ta");
  }
  EXPECT_EQ(store.used(), 0u);
}

TEST(CompileExceptionInto, TheCopyOfTheRuleMustFitTheStore) {
  std::string buffer;
  TextStore store;
  CompileContext context;
  const StoredText taken(store, std::string(TextStore::kCapacity - 12, 'x'));       // leaves 10
  EXPECT_EQ(CompileExceptionInto("(A)BC=AE", buffer, context, store), "(A)BCey;");  // 8 + 2
  EXPECT_EQ(RaisedErrorNumber([&] { CompileExceptionInto("(A)BCD=AE", buffer, context, store); }),
            14);  // 9 + 2
}

}  // namespace
}  // namespace syllabra
