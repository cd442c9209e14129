#pragma once
// Memory for large work arrays, on huge pages where the system grants them.

#include <cstddef>

namespace vesculan::platform {

// At least bytes bytes aligned to a huge page (2 MiB), the kernel advised to back them with
// huge pages; nullptr when the memory cannot be had. Free with releaseLargeMemory.
void* obtainLargeMemory(size_t bytes) noexcept;
void releaseLargeMemory(void* memory) noexcept;

}  // namespace vesculan::platform
