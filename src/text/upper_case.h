#ifndef COMPILE_TEXT_UPPER_CASE_H_
#define COMPILE_TEXT_UPPER_CASE_H_

#include <string>

namespace syllabra {

// The system's upper-casing: "a" to "z" become capitals, no other byte
// changes, whatever the locale.
inline char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::string UpperCased(std::string text) {
  for (char& c : text) c = UpperCase(c);
  return text;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_UPPER_CASE_H_
