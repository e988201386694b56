// compile --diff on real files: the worked example of the manual, two
// versions of the example table, and a source against its own object.

#include <string>
#include <vector>

#include "e2e/runner.h"
#include "support/expected_output.h"

namespace syllabra::e2e {
namespace {

// Each row is a whole --diff run. Status 1 goes with reported differences and 2 with a file that
// cannot be opened; the source-against-object row sets no output or status, so it rests on the
// defaults of Case.
std::vector<Case> DiffRows() {
  // Shared by the first and last rows, so in the missing-file row medical.exc exists and gone.exs
  // alone causes the error.
  const Tree examples = {{"medical.exc", File(ExampleFile("medical.exc"))},
                         {"medical-revised.exc", File(ExampleFile("medical-revised.exc"))}};
  // A reported line number belongs to the file named before it: the removed rule is cited at
  // medical.exc:25, the added one at medical-revised.exc:39. One "moved" line covers three rules,
  // ECTOM(Y)=IY and the 2 after it.
  return {
      Case("worked_example")
          .Files(examples)
          .Args({"--diff", "medical.exc", "medical-revised.exc"})
          .Stdout("medical-revised.exc:9: moved with the 2 rules after it from medical.exc:43: "
                  "ECTOM(Y)=IY\n"
                  "medical.exc:25: removed: (CORPS)=K AO R\n"
                  "medical-revised.exc:35: changed from medical.exc:31: (NAUSEA)=N AO Z IY AX to "
                  "N AO SH AX\n"
                  "medical-revised.exc:39: added: (SEPSIS)=S EH P S IH S\n")
          .Stderr("")
          .Status(1),
      Case("a_source_against_its_own_object")
          .Files({{"medical.exc", File(MedicalSource())},
                  {"MEDICAL.EXA", File(AutoloadObject(MedicalRules()))}})
          .Args({"--diff", "MEDICAL.EXA", "medical.exc"}),
      Case("a_missing_file")
          .Files(examples)
          .Args({"--diff", "medical.exc", "gone.exs"})
          .Stderr("compile: error: cannot open object file 'gone.exs': " +
                  Words("No such file or directory", "File not found") + "\n")
          .Status(2),
  };
}

class DiffModeTest : public CaseTest {};
TEST_P(DiffModeTest, Run) { ExpectCase(GetParam()); }
// GoogleTest calls DiffRows() while registering tests, before any test body runs, and needs the
// names from CaseTestName to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Rows, DiffModeTest, ::testing::ValuesIn(DiffRows()), CaseTestName);

}  // namespace
}  // namespace syllabra::e2e
