#ifndef COMPILE_DRIVER_PACKAGE_VERSION_H_
#define COMPILE_DRIVER_PACKAGE_VERSION_H_

#include <string_view>

namespace syllabra {

// The version of the package, as the build names it (the project's version
// in CMake, which the packages carry too). The banner's "Version 1.3" is
// the compiler's own text and never follows it.
std::string_view PackageVersion();

}  // namespace syllabra

#endif  // COMPILE_DRIVER_PACKAGE_VERSION_H_
