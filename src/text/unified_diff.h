#ifndef COMPILE_TEXT_UNIFIED_DIFF_H_
#define COMPILE_TEXT_UNIFIED_DIFF_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace syllabra {

// The lines of context a hunk shows on either side of a change, as diff -u
// and git diff show by default.
inline constexpr std::size_t kDefaultDiffContext = 3;

// `before` and `after` as a unified diff that patch -p1 and git apply
// take: the header "--- a/NAME" and "+++ b/NAME", then a hunk for each run
// of changed lines with `context` unchanged lines on either side, hunks
// closer than that joined. A line is its bytes up to and with its "\n"; a
// last line without one is marked "\ No newline at end of file". The name
// is quoted as git quotes it where it holds a blank, a control character,
// a quote or a backslash. Empty when the texts are the same.
//
// The changes are as few as can be (Myers' algorithm in linear space),
// except where the texts differ in thousands of places that share lines:
// there a near-fewest set is taken, so that the time stays bounded.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        std::size_t context = kDefaultDiffContext);

}  // namespace syllabra

#endif  // COMPILE_TEXT_UNIFIED_DIFF_H_
