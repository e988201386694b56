// A compile run passes every rule through one working buffer: whatever the
// buffer held before, each rule comes out as it does on its own, the rule
// itself is left alone, and the store is charged as for a copy of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_store.h"
#include "compiler/compile_exception.h"
#include "compiler/rule_syntax_error.h"
#include "support/raised_error.h"

namespace syllabra {
namespace {

std::string CompiledAlone(std::string rule) {
  TextStore store;
  CompileContext context;
  CompileException(rule, context, store);
  return rule;
}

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
    EXPECT_EQ(CompileExceptionInto(rule, buffer, context, store), CompiledAlone(rule));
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
