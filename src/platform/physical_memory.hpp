#pragma once
// How much memory the machine has.

#include <cstddef>

namespace vesculan::platform {

// The machine's physical memory in bytes; 0 when the system does not tell.
std::size_t physicalMemoryBytes() noexcept;

}  // namespace vesculan::platform
