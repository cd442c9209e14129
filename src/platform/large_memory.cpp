/*
 * Allocates and frees memory aligned and sized for huge pages.
 */
#include "platform/large_memory.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace vesculan::platform {
namespace {
constexpr size_t kHugePageBytes = size_t{2} << 20;
}  // namespace

void* obtainLargeMemory(size_t bytes) noexcept {
  // Rounds up to whole huge pages, so 3 MiB becomes 4 MiB and the advice covers full pages.
  const size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePageBytes, rounded) != 0) return nullptr;
  madvise(memory, rounded, MADV_HUGEPAGE);  // advice only: without it, small pages
  return memory;
}

void releaseLargeMemory(void* memory) noexcept { std::free(memory); }

}  // namespace vesculan::platform
