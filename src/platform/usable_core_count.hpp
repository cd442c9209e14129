#pragma once
// How many processor cores this process may run on.

#include <cstdint>

namespace vesculan::platform {

// The cores of the process's affinity mask (at least 1).
int32_t usableCoreCount() noexcept;

}  // namespace vesculan::platform
