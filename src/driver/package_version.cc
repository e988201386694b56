#include "driver/package_version.h"

namespace syllabra {

// COMPILE_PACKAGE_VERSION is defined for this file alone, from the project's
// version (src/CMakeLists.txt).
std::string_view PackageVersion() { return COMPILE_PACKAGE_VERSION; }

}  // namespace syllabra
