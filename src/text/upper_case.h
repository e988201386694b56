#ifndef COMPILE_TEXT_UPPER_CASE_H_
#define COMPILE_TEXT_UPPER_CASE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace syllabra {

// The system's upper-casing: "a" to "z" become capitals, no other byte
// changes, whatever the locale.
inline char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::string UpperCased(std::string text) {
  for (char& c : text) c = UpperCase(c);
  return text;
}

// Whether two texts differ only in the case of the letters a to z.
inline bool SameButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_UPPER_CASE_H_
