/*
 * Multiplies the system's page count by its page size.
 */
#include "platform/physical_memory.hpp"

#include <unistd.h>

namespace vesculan::platform {

std::size_t physicalMemoryBytes() noexcept {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot give.
  if (pages <= 0 || pageBytes <= 0) return 0;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageBytes);
}

}  // namespace vesculan::platform
