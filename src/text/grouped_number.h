#ifndef COMPILE_TEXT_GROUPED_NUMBER_H_
#define COMPILE_TEXT_GROUPED_NUMBER_H_

#include <cstddef>
#include <string>

namespace syllabra {

// `number` with a comma before each group of three digits: 32768 as
// "32,768".
inline std::string Grouped(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace syllabra

#endif  // COMPILE_TEXT_GROUPED_NUMBER_H_
