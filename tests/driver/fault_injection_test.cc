// A whole file-mode run with every platform operation made to fail in turn,
// with every failure code, and with every amount of room on the disk short
// of the object file. The operations are found by counting them in a clean
// run, so an operation added to the run later is covered as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "driver/run_helpers.h"
#include "errors/platform_codes.h"

namespace syllabra {
namespace {

const std::string kSource = "; medical words\r\n(A)NODE=AE\r\n(PH)ONE=F OW N\r\n";
const std::string kOldObject = std::string("(OLD)OBJECTey;\r\x1c\0", 17);
const std::string kNewObject = std::string("(A)NODEey;\r(PH)ONEeFhN;\r\x1c\0", 26);

// A run that puts a new object file in place of an old one.
struct Scenario {
  const char* name;
  std::string tail;
  std::string keyboard;
  std::string old_object;  // the name of the file the run replaces
};

const Scenario kScenarios[] = {
    // Both prompts answered: the names are upper-cased and found whatever
    // their case on disk.
    {"both prompts", "", "medical\nmedical.exs\n", "medical.exs"},
    // The source from the command line, the object name answered at the
    // prompt; at the end of input the run takes the default name instead.
    {"object prompt", "medical", "out\n", "OUT.EXS"},
};

// The error number and report text for each DOS-style failure code.
struct Failure {
  int code;
  int number;
  std::string text;
};

const Failure kFailures[] = {
    {1, 54, ""},
    {2, 53, "Source file not found."},
    {3, 76, "Source file not found."},
    {4, 67, ""},
    {5, 75, "Could not create object file."},
    {6, 52, ""},
    {15, 68, "Disk device unavailable."},
    {61, 61, "Disk full."},
    {64, 64, "Bad source or object file name."},
    {72, 72, "Bad disk media."},
    {99, 99, ""},  // a code without a meaning of its own is its own number
};

struct Step {
  Operation operation;
  std::size_t console_before;  // how much standard output held before it
};

struct Outcome {
  int status = -1;
  std::string console;
  std::string diagnostics;
  std::vector<std::string> file_names;
  std::vector<std::string> created;
  std::string old_object;     // what is under the old object's name
  std::string created_bytes;  // what the run put in place, if anything
  std::vector<Step> steps;
  bool cursor_hidden = false;
};

template <typename Fault>
Outcome RunWith(const Scenario& scenario, const std::string& keyboard, Fault fault) {
  FakePlatform fake(scenario.tail);
  fake.SetOutputIsTerminal(true);  // so that the cursor is hidden and must be shown
  fake.AddFile("medical.exc", kSource);
  fake.AddFile(scenario.old_object, kOldObject);
  fake.QueueKeyboardInput(keyboard);
  Outcome outcome;
  fake.SetOperationHook([&](std::size_t, Operation operation) {
    outcome.steps.push_back({operation, fake.console_bytes().size()});
  });
  fault(fake);
  outcome.status = RunProgram(fake);
  outcome.console = fake.console_bytes();
  outcome.diagnostics = fake.diagnostic_bytes();
  outcome.file_names = fake.file_names();
  outcome.created = fake.files_created();
  outcome.old_object = fake.file(scenario.old_object).value_or("<missing>");
  if (!outcome.created.empty()) outcome.created_bytes = *fake.file(outcome.created.front());
  outcome.cursor_hidden = fake.cursor_hidden();
  return outcome;
}

Outcome CleanRun(const Scenario& scenario, const std::string& keyboard) {
  return RunWith(scenario, keyboard, [](FakePlatform&) {});
}

std::vector<std::string> NamesBefore(const Scenario& scenario) {
  std::vector<std::string> names = {"medical.exc", scenario.old_object};
  std::sort(names.begin(), names.end());
  return names;
}

// What holds after every run that did not succeed: the old object file is
// byte for byte as it was, and no other file, temporary or new, is left.
void ExpectNothingWritten(const Scenario& scenario, const Outcome& run) {
  EXPECT_EQ(run.old_object, kOldObject);
  EXPECT_EQ(run.file_names, NamesBefore(scenario));
  EXPECT_TRUE(run.created.empty());
}

void ExpectSame(const Outcome& run, const Outcome& expected) {
  EXPECT_EQ(run.status, expected.status);
  EXPECT_EQ(run.console, expected.console);
  EXPECT_EQ(run.diagnostics, expected.diagnostics);
  EXPECT_EQ(run.file_names, expected.file_names);
  EXPECT_EQ(run.created, expected.created);
  EXPECT_EQ(run.created_bytes, expected.created_bytes);
}

TEST(FaultInjection, TheCleanRunsReplaceTheOldObjectAndUseEveryKindOfOperation) {
  std::set<Operation> used;
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);
    const Outcome clean = CleanRun(scenario, scenario.keyboard);
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.old_object, kNewObject);
    EXPECT_EQ(clean.file_names, NamesBefore(scenario));
    for (const Step& step : clean.steps) used.insert(step.operation);
  }
  // Otherwise the loops below would leave a kind of operation untried.
  EXPECT_EQ(used, (std::set<Operation>{Operation::kOpen, Operation::kRead, Operation::kClose,
                                       Operation::kCreate, Operation::kWrite, Operation::kSync,
                                       Operation::kExchange, Operation::kConsoleWrite,
                                       Operation::kKeyboardRead, Operation::kLookAt}));
}

TEST(FaultInjection, EveryFailingOperationEndsTheRunWithItsReport) {
  for (const Scenario& scenario : kScenarios) {
    const Outcome clean = CleanRun(scenario, scenario.keyboard);
    for (std::size_t n = 0; n < clean.steps.size(); ++n) {
      const Step step = clean.steps[n];
      for (const Failure& failure : kFailures) {
        SCOPED_TRACE(std::string(scenario.name) + ": operation " + std::to_string(n) + " of kind " +
                     std::to_string(static_cast<int>(step.operation)) + ", code " +
                     std::to_string(failure.code));
        const Outcome run = RunWith(scenario, scenario.keyboard,
                                    [&](FakePlatform& fake) { fake.FailAt(n, failure.code); });
        ASSERT_GT(run.steps.size(), n);
        ASSERT_EQ(run.steps[n].operation, step.operation) << "the runs agree up to the failure";
        EXPECT_FALSE(run.cursor_hidden);
        const std::string before = clean.console.substr(0, step.console_before);
        const std::string report = FatalReport(failure.number, failure.text);
        switch (step.operation) {
          case Operation::kConsoleWrite:
            // Standard output takes nothing more; the report goes to
            // standard error.
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.console, before);
            // The report, then its diagnostic naming standard output, on a
            // line of its own also after a report that ends without one.
            EXPECT_EQ(run.diagnostics.substr(0, report.size()), report);
            EXPECT_EQ(run.diagnostics.substr(report.size())
                          .rfind(std::string(report.ends_with('\n') ? "" : "\n") +
                                     "compile: error: writing to standard output: ",
                                 0),
                      0U);
            ExpectNothingWritten(scenario, run);
            break;
          case Operation::kExchange:
            // A file system that cannot exchange: the new file is renamed
            // over the old one instead.
            if (failure.code == kCodeInvalidFunction || failure.code == kCodeAccessDenied) {
              EXPECT_EQ(run.status, 0);
              EXPECT_EQ(run.console, clean.console);
              EXPECT_EQ(run.old_object, kNewObject);
              EXPECT_EQ(run.file_names, NamesBefore(scenario));
              break;
            }
            [[fallthrough]];
          default:
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.console, before + report);
            EXPECT_EQ(run.diagnostics.rfind("compile: error: ", 0), 0U) << run.diagnostics;
            ExpectNothingWritten(scenario, run);
            break;
        }
      }
    }
  }
}

TEST(FaultInjection, TheEndOfTheKeyboardInputIsAnEmptyAnswer) {
  // Asked for the source, the run ends; asked for the object, it takes the
  // default name, and the old object under the answered name stays. A read
  // that fails is no end of input: it ends the run like any failure.
  const Outcome source = CleanRun(kScenarios[0], "");
  EXPECT_EQ(source.status, 2);
  EXPECT_EQ(source.console, Banner() + "Source file [.EXC]: \r\n" +
                                UserErrorReport("Source file must be specified."));
  ExpectNothingWritten(kScenarios[0], source);

  const Outcome object = CleanRun(kScenarios[1], "");
  EXPECT_EQ(object.status, 0);
  EXPECT_EQ(object.created, std::vector<std::string>{"medical.EXS"});
  EXPECT_EQ(object.created_bytes, kNewObject);
  EXPECT_EQ(object.old_object, kOldObject);
}

TEST(FaultInjection, TooLittleRoomForTheObjectFileLeavesTheOldOneIntact) {
  for (const Scenario& scenario : kScenarios) {
    const Outcome clean = CleanRun(scenario, scenario.keyboard);
    for (std::size_t room = 0; room <= kNewObject.size(); ++room) {
      SCOPED_TRACE(std::string(scenario.name) + ": room " + std::to_string(room));
      const Outcome run = RunWith(scenario, scenario.keyboard,
                                  [room](FakePlatform& fake) { fake.SetFreeSpace(room); });
      if (room == kNewObject.size()) {
        ExpectSame(run, clean);
        continue;
      }
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.console, clean.console + FatalReport(61, "Disk full."));
      ExpectNothingWritten(scenario, run);
    }
  }
}

}  // namespace
}  // namespace syllabra
