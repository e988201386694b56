/*
 * Holds HasSourceExtension to a table of names: .exc in any case must close the name, so .exc
 * alone passes while medical.exc.bak fails.
 */
#include "object/file_kinds.h"

#include <gtest/gtest.h>

#include <string_view>

namespace syllabra {
namespace {

TEST(FileKinds, ASourceNameEndsInExcInAnyCase) {
  struct Case {
    std::string_view name;
    bool source;
  };
  // Byte 0xC5 in the last row is E with its high bit set and must not pass for E.
  const Case cases[] = {
      {"medical.exc", true},
      {"MEDICAL.EXC", true},
      {"dir/Medical.eXc", true},
      {".exc", true},
      {"t.exc.exc", true},
      {"medical.exs", false},
      {"exc", false},
      {"medical.exc.", false},
      {"medical.exc.bak", false},
      {"medical_exc", false},
      {"", false},
      {"medical.\xc5XC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasSourceExtension(c.name), c.source);
  }
}

}  // namespace
}  // namespace syllabra
