#include "compiler/rule_syntax_error.h"

namespace syllabra {

std::string SyntaxErrorReport(const RuleSyntaxError& error) {
  // The first line end closes whatever line is open, such as the progress line.
  std::string report = "\r\nINVALID SYNTAX\r\n\aException #";
  report += std::to_string(error.exception_number());
  report += ":  ";
  report += error.rule();
  report += "\r\n";
  return report;
}

}  // namespace syllabra
