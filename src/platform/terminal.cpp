/*
 * Tests descriptors 0 and 1 separately, so redirecting either makes the answer false.
 */
#include "platform/terminal.hpp"

#include <unistd.h>

namespace vesculan::platform {

bool consoleIsInteractive() noexcept { return ::isatty(0) == 1 && ::isatty(1) == 1; }

}  // namespace vesculan::platform
