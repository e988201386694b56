// compile --test on real files: the example expectations hold for the
// example table, and fail exactly where the revised table differs.

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace syllabra::e2e {
namespace {

std::vector<Case> TestRows() {
  // Both rows start from this tree. No entry is needed for lists itself, since a directory named
  // only through a path is created with mode 0755.
  const Tree examples = {{"lists/medical.exc", File(ExampleFile("medical.exc"))},
                         {"lists/medical.ext", File(ExampleFile("medical.ext"))},
                         {"medical-revised.exc", File(ExampleFile("medical-revised.exc"))}};
  // The first row sets no expectations, so the defaults of Case apply: status 0, nothing on either
  // stream and an unchanged tree. In the second, NAUSEA fails by a mismatch and SEPSIS by matching
  // although marked to fail; the summary line belongs to standard error, as standard output must
  // stay empty.
  return {
      Case("the_example_holds_for_the_sources_it_names")
          .Files(examples)
          .Args({"--test", "lists/medical.ext"}),
      Case("the_revised_table_fails_where_it_differs")
          .Files(examples)
          .Args({"--test", "lists/medical.ext", "medical-revised.exc"})
          .Stderr("lists/medical.ext:6:1: error: the rule for (NAUSEA) compiles to N AO SH AX, "
                  "not to the expected N AO Z IY AX\n"
                  "(nausea)=n ao z iy ax\n"
                  "^\n"
                  "medical-revised.exc:35:1: note: the rule\n"
                  "(NAUSEA)=N AO SH AX\n"
                  "^\n"
                  "lists/medical.ext:11:1: error: the rule for (SEPSIS) compiles to the expected "
                  "S EH P S IH S, though the expectation is marked to fail\n"
                  "(SEPSIS)=S EH P S IH S\n"
                  "^\n"
                  "medical-revised.exc:39:1: note: the rule\n"
                  "(SEPSIS)=S EH P S IH S\n"
                  "^\n"
                  "4 passed, 2 failed\n")
          .Status(1),
  };
}

class TestModeTest : public CaseTest {};
TEST_P(TestModeTest, Run) { ExpectCase(GetParam()); }
// gtest calls TestRows() while it registers the tests, so the example files are read before any
// test runs. Row names must stay distinct once CaseTestName has formed them.
INSTANTIATE_TEST_SUITE_P(Rows, TestModeTest, ::testing::ValuesIn(TestRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
