/*
 * Covers two steps on the way from an editor's document to its object file: a file URI becomes a
 * local path, and that path becomes the object's path. Both take the path syntax as an argument,
 * so Windows rules are tested on any host. Each gives nullopt where there is no usable answer.
 */
#include "lsp/file_uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace syllabra::lsp {
namespace {

TEST(FileUri, GivesTheLocalPathOfAFileUriOnly) {
  struct Row {
    const char* uri;
    const PathSyntax& syntax;
    std::optional<std::string> path;
  };
  // The scheme matches in any case, and "localhost" counts as no host while another host is
  // refused. A "%" without two hex digits after it stays as written, but "%00" refuses the whole
  // URI. Under Windows syntax the slash before a drive letter goes and the others become
  // backslashes; under POSIX the same URI keeps "/C:/dir/x.exc".
  const Row rows[] = {
      {"file:///work/medical.exc", kPosixPathSyntax, "/work/medical.exc"},
      {"FILE://localhost/work/x.exc", kPosixPathSyntax, "/work/x.exc"},
      {"file:///work/my%20words%20(draft).exc", kPosixPathSyntax, "/work/my words (draft).exc"},
      {"file:///work/%D1%81%d0%BB.exc", kPosixPathSyntax, "/work/\xD1\x81\xD0\xBB.exc"},
      {"file:///work/100%.exc", kPosixPathSyntax, "/work/100%.exc"},
      {"file:///c%3A/dir/x.exc", kWindowsPathSyntax, "c:\\dir\\x.exc"},
      {"file:///C:/dir/x.exc", kWindowsPathSyntax, "C:\\dir\\x.exc"},
      {"file:///C:/dir/x.exc", kPosixPathSyntax, "/C:/dir/x.exc"},
      {"file:///work/a%5Cb.exc", kWindowsPathSyntax, "\\work\\a\\b.exc"},
      {"file://server/share/x.exc", kPosixPathSyntax, std::nullopt},
      {"file://server/share/x.exc", kWindowsPathSyntax, std::nullopt},
      {"untitled:Untitled-1", kPosixPathSyntax, std::nullopt},
      {"file:", kPosixPathSyntax, std::nullopt},
      {"file:///work/a%00b.exc", kPosixPathSyntax, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uri);
    EXPECT_EQ(PathOfFileUri(row.uri, row.syntax), row.path);
  }
}

TEST(FileUri, NamesTheObjectWithTheLayoutsExtensionInPlaceOfTheSources) {
  struct Row {
    const char* path;
    const PathSyntax& syntax;
    std::optional<std::string> object;
  };
  // Only the last dot of the last path component starts an extension, and not when it is that
  // component's first character: "medical.tar.exc" loses just ".exc", "dict.v2/medical" and
  // ".profile" lose nothing. A path that ends in a separator names no file.
  const Row rows[] = {
      {"/work/medical.exc", kPosixPathSyntax, "/work/medical.EXH"},
      {"/work/notes", kPosixPathSyntax, "/work/notes.EXH"},
      {"/zz.exc", kPosixPathSyntax, "/zz.EXH"},
      {"/work/.hidden.exc", kPosixPathSyntax, "/work/.hidden.EXH"},
      {"/work/.profile", kPosixPathSyntax, "/work/.profile.EXH"},
      {"/work/dict.v2/medical", kPosixPathSyntax, "/work/dict.v2/medical.EXH"},
      {"/work/medical.tar.exc", kPosixPathSyntax, "/work/medical.tar.EXH"},
      {"/work/my words (draft).exc", kPosixPathSyntax, "/work/my words (draft).EXH"},
      {"C:\\dict.v2\\medical", kWindowsPathSyntax, "C:\\dict.v2\\medical.EXH"},
      {"C:medical.exc", kWindowsPathSyntax, "C:medical.EXH"},
      {"/work/", kPosixPathSyntax, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ObjectPathOf(row.path, ".EXH", row.syntax), row.object);
  }
}

}  // namespace
}  // namespace syllabra::lsp
