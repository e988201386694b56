#include "platform/windows/error.h"

#include <gtest/gtest.h>

namespace syllabra {
namespace {

// The Windows codes by number: the DOS table's own codes, the few others
// with a counterpart, and codes without one, which keep their number and
// have no counterpart even where it is a number with a report text
// (ERROR_PRINTQ_FULL 61, ERROR_NETNAME_DELETED 64, ERROR_PROC_NOT_FOUND 127).
TEST(DosNumberForWindowsError, MapsEveryCodeWithACounterpartAndPassesTheOthersOn) {
  const std::pair<unsigned long, DosNumber> rows[] = {
      {1, {54, true}},     {2, {53, true}},     {3, {76, true}},     {4, {67, true}},
      {5, {75, true}},     {6, {52, true}},     {15, {68, true}},    {21, {71, true}},
      {23, {72, true}},    {39, {61, true}},    {112, {61, true}},   {123, {64, true}},
      {206, {64, true}},   {32, {32, false}},   {61, {61, false}},   {64, {64, false}},
      {109, {109, false}}, {127, {127, false}}, {232, {232, false}},
  };
  for (const auto& [code, expected] : rows) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DosNumberForWindowsError(code), expected);
  }
}

TEST(WindowsError, CarriesTheOperationThePathAndTheWords) {
  const FatalError error =
      WindowsError(3, HostOperation::kCreate, "out\\a.EXS", "The path was not found");
  EXPECT_EQ(error.number(), 76);
  EXPECT_EQ(error.host_failure().code, 3);
  EXPECT_EQ(error.host_failure().operation, HostOperation::kCreate);
  EXPECT_EQ(error.host_failure().path, "out\\a.EXS");
  EXPECT_EQ(error.host_failure().words, "The path was not found");
}

}  // namespace
}  // namespace syllabra
