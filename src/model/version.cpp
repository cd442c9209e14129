/*
 * Reports the version the build defines, or "unknown" without one.
 */
#include "vesculan/version.hpp"

#ifndef VESCULAN_VERSION
#define VESCULAN_VERSION "unknown"
#endif

namespace vesculan {

const char* libraryVersion() noexcept { return VESCULAN_VERSION; }

}  // namespace vesculan
