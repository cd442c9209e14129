/*
 * Counts the cores in the calling thread's affinity mask, answering 1 when the query fails.
 */
#include <sched.h>

#include "vesculan/threads.hpp"

namespace vesculan {

int usableCoreCount() noexcept {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count >= 1 ? count : 1;
}

}  // namespace vesculan
