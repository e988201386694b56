// The language server's compile of an editor's text on the fake platform:
// what it writes and what it says, and the text store charged as the run
// it stands for, so that a document compiles exactly when that run would.
#include "driver/document_compile.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/run_program.h"
#include "platform/fake/platform.h"

namespace syllabra {
namespace {

constexpr ObjectLayout kPlain{};
constexpr ObjectLayout kAutoload{.autoload_mode = true};

std::string Rules(std::size_t count, const std::string& rule) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += rule + "\r\n";
  return text;
}

TEST(DocumentCompile, WritesTheObjectOrSaysWhyNot) {
  struct Row {
    const char* name;
    std::string text;
    ObjectLayout layout;
    bool written;
    std::string message;
    std::optional<std::string> object;
  };
  const Row rows[] = {
      {"a rule", "(A)NODE=AE\r\n", kPlain, true,
       "/w/d.EXS written: 13 bytes. Total RAM used: 8 bytes.",
       std::string("(A)NODEey;\r\x1c\0", 13)},
      {"no rules", "; nothing\r\n", kPlain, true,
       "/w/d.EXS written: 2 bytes. Total RAM used: 0 bytes.", std::string("\x1c\0", 2)},
      {"foreign characters in the autoload layout", "(\xE9)T=AE\r\n", kAutoload, true,
       "/w/d.EXS written: 23 bytes. Total RAM used: 5 bytes. Foreign character support enabled.",
       std::string("\r\x1e\x01\x31\x38G\0\x01L\0(\xE9)Tey;\r\x1c\0\x01U\0", 23)},
      // The bell, the tab and the C1 byte of the rule are no text.
      {"a syntax error", "(A)B=AE\r\n(B)=\x85TA\t\a\r\n", kPlain, false,
       "/w/d.exc: no object written\nINVALID SYNTAX\nException #2:  (B)=TA\n"
       "/w/d.exc:2:6: error: \"TA\" is not a phoneme name",
       std::nullopt},
      {"the table full", Rules(2002, "(A)B=AE"), kPlain, false,
       "/w/d.exc: no object written\n** Fatal error 9: Exception limit exceeded.\n"
       "/w/d.exc:2002: error: more than 2001 rules",
       std::nullopt},
      {"the text store full", Rules(300, "(A)B=" + std::string(100, 'A')), kPlain, false,
       "/w/d.exc: no object written\n** Fatal error 14:\n"
       "/w/d.exc:231: error: the rules no longer fit in the synthesizer's text store of 32,768 "
       "bytes",
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePlatform fake;
    fake.AddDirectory("/w");
    const lsp::CompileOutcome outcome =
        CompileDocument(fake.files(), {"/w/d.exc", "/w/d.EXS", row.layout, row.text});
    EXPECT_EQ(outcome.written, row.written);
    EXPECT_EQ(outcome.message, row.message);
    EXPECT_EQ(fake.file("/w/d.EXS"), row.object);
  }
}

// Near the end of the store, byte by byte, the document compiles exactly
// when "compile DOC.EXC" (with /C) with the object typed at its prompt
// does, and to the same bytes.
TEST(DocumentCompile, FitsInTheStoreAsTheRunItStandsFor) {
  const std::string rule = "(A)B=" + std::string(95, 'A');
  for (const bool chained : {false, true}) {
    SCOPED_TRACE(chained ? "chained" : "plain");
    const std::string object = chained ? "DOC.EXH" : "DOC.EXS";
    const auto compiles = [&](const std::string& text) {
      FakePlatform run;
      run.SetCommandTail(chained ? "DOC.EXC /C" : "DOC.EXC");
      run.AddFile("DOC.EXC", text);
      run.QueueKeyboardLine(object);
      RunProgram(run);
      FakePlatform server;
      const lsp::CompileOutcome outcome =
          CompileDocument(server.files(), {"DOC.EXC", object, {.chain_mode = chained}, text});
      EXPECT_EQ(server.file(object), run.file(object));
      EXPECT_EQ(outcome.written, run.file(object).has_value());
      return outcome.written;
    };
    // The most whole rules that fit, then a last rule one byte longer at
    // each step, until it no longer fits.
    std::size_t count = 200;
    while (compiles(Rules(count + 1, rule))) ++count;
    std::size_t last = 1;
    while (last < rule.size() && compiles(Rules(count, rule) + rule.substr(0, 5 + last) + "\r\n")) {
      ++last;
    }
    EXPECT_LT(last, rule.size());
  }
}

}  // namespace
}  // namespace syllabra
