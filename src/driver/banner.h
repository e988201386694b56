#ifndef COMPILE_DRIVER_BANNER_H_
#define COMPILE_DRIVER_BANNER_H_

#include <string_view>

namespace syllabra {

// The five lines every run begins with; the second names the version.
extern const std::string_view kBanner;

}  // namespace syllabra

#endif  // COMPILE_DRIVER_BANNER_H_
