#ifndef COMPILE_TESTS_DRIVER_RUN_HELPERS_H_
#define COMPILE_TESTS_DRIVER_RUN_HELPERS_H_

#include <string>

#include "driver/banner.h"
#include "driver/run_program.h"
#include "platform/fake_platform.h"
#include "support/expected_output.h"

namespace syllabra {

// What a run printed after the banner, which every run begins with.
inline std::string AfterBanner(const FakePlatform& fake) {
  const std::string& bytes = fake.console_bytes();
  if (bytes.compare(0, kBanner.size(), kBanner) != 0) return "<no banner>" + bytes;
  return bytes.substr(kBanner.size());
}

}  // namespace syllabra

#endif  // COMPILE_TESTS_DRIVER_RUN_HELPERS_H_
