#include "driver/diagnostics_document.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check/check_source.h"
#include "compiler/rule_syntax_error.h"

namespace syllabra {
namespace {

// A SARIF consumer resolves each file as a URI reference: a name's own
// bytes are percent-encoded, and a rooted name is a file URI.
TEST(SarifUriTest, NamesAFileAsAUriReference) {
  const struct {
    std::string file;
    PathSyntax syntax;
    std::string expected;
  } rows[] = {
      {"w.exc", kPosixPathSyntax, "w.exc"},
      {"dict/Words.EXC", kPosixPathSyntax, "dict/Words.EXC"},
      {"../a-b_c~d.exc", kPosixPathSyntax, "../a-b_c~d.exc"},
      {"my file#1%.exc", kPosixPathSyntax, "my%20file%231%25.exc"},
      // Else the part before ":" would read as a scheme.
      {"c:x.exc", kPosixPathSyntax, "c%3Ax.exc"},
      {"caf\xe9.exc", kPosixPathSyntax, "caf%E9.exc"},
      {"<stdin>", kPosixPathSyntax, "%3Cstdin%3E"},
      {"/home/me/w.exc", kPosixPathSyntax, "file:///home/me/w.exc"},
      {"a\\b.exc", kPosixPathSyntax, "a%5Cb.exc"},
      {"a\\b.exc", kWindowsPathSyntax, "a/b.exc"},
      {"C:\\dict\\w.exc", kWindowsPathSyntax, "file:///C:/dict/w.exc"},
      {"d:/w.exc", kWindowsPathSyntax, "file:///d:/w.exc"},
      // On the current drive, or on another machine.
      {"\\w.exc", kWindowsPathSyntax, "file:///w.exc"},
      {"\\\\server\\share\\w.exc", kWindowsPathSyntax, "file:////server/share/w.exc"},
      {"c:w.exc", kWindowsPathSyntax, "c%3Aw.exc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    EXPECT_EQ(SarifUri(row.file, row.syntax), row.expected);
  }
}

// Every kind a finding can carry has its description for the SARIF
// log's rules.
TEST(FindingKindDescriptionTest, DescribesEveryKind) {
  std::vector<std::string_view> codes = {"rule-limit", "text-store", "unreadable"};
  for (const SyntaxReason reason :
       {SyntaxReason::kSecondOpening, SyntaxReason::kClosingBeforeOpening,
        SyntaxReason::kSecondClosing, SyntaxReason::kUnclosedBracket, SyntaxReason::kNoBracket,
        SyntaxReason::kNoSeparator, SyntaxReason::kUnknownPair, SyntaxReason::kLoneLetter}) {
    codes.push_back(SyntaxErrorCode(reason));
  }
  codes.insert(codes.end(), kWarningNames.begin(), kWarningNames.end());
  for (const std::string_view code : codes) {
    SCOPED_TRACE(code);
    EXPECT_NE(FindingKindDescription(code), "");
  }
  EXPECT_EQ(FindingKindDescription("no-such-kind"), "");
}

// A file name in the JSON document is its UTF-8 where it is UTF-8, the
// rest of its bytes in \x notation; a rule's bytes are ISO 8859-1, and a
// finding of the whole file quotes the name as the file field does.
TEST(JsonDiagnosticsTest, NamesAFileByItsUtf8) {
  Finding rule;
  rule.line = 1;
  rule.column = 1;
  rule.message = "\"\xe9\" is not a phoneme name";
  Finding unreadable;
  unreadable.code = kUnreadableCode;
  const struct {
    std::string file;
    std::string json_file;
  } rows[] = {
      {"w.exc", "w.exc"},
      {"\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc",
       "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.exc"},
      {"caf\xe9.exc", "caf\\\\xe9.exc"},
      {"<stdin>", "<stdin>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    unreadable.message = "cannot open source file '" + row.file + "'";
    const std::string json = JsonDiagnostics({{row.file, rule}, {row.file, unreadable}});
    EXPECT_NE(json.find("\"file\":\"" + row.json_file + "\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"message\":\"cannot open source file '" + row.json_file + "'\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"message\":\"\\\"\xc3\xa9\\\" is not a phoneme name\""),
              std::string::npos)
        << json;
  }
}

}  // namespace
}  // namespace syllabra
