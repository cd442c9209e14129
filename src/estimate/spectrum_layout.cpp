/*
 * Divides a memory budget between correlation buffers and class spectra, and picks a thread count
 * from the size of the work.
 */
#include "estimate/spectrum_layout.hpp"

#include <algorithm>

#include "estimate/count_failures.hpp"
#include "vesculan/threads.hpp"

namespace vesculan {

SpectrumLayout chooseSpectrumLayout(int32_t classCount, int32_t preferredGroupSize,
                                    std::size_t slotBytes, std::size_t bufferBytes,
                                    std::size_t fixedBytes, std::size_t budgetBytes) {
  const int32_t fewestSlots = std::min(classCount, 2);
  // Larger groups are tried first and win over more spectra. With 5 classes, a preferred group of
  // 3, budget 100, fixed 10, buffers of 20 and slots of 15, group 3 leaves 30, room for 2 slots,
  // and is taken.
  for (int32_t groupSize = std::min(preferredGroupSize, classCount); groupSize >= 1; --groupSize) {
    const std::size_t withBuffers = fixedBytes + static_cast<std::size_t>(groupSize) * bufferBytes;
    // Without this test the unsigned subtraction below would wrap to a huge slot count.
    if (withBuffers > budgetBytes) continue;
    const std::size_t slots = (budgetBytes - withBuffers) / slotBytes;
    if (slots < static_cast<std::size_t>(fewestSlots)) continue;
    SpectrumLayout layout;
    layout.groupSize = groupSize;
    layout.slotCount = static_cast<int32_t>(std::min<std::size_t>(slots, static_cast<std::size_t>(classCount)));
    return layout;
  }
  failBeyondBudget(fixedBytes + bufferBytes + static_cast<std::size_t>(fewestSlots) * slotBytes,
                   budgetBytes);
}

int32_t chooseThreadCount(int32_t threadCount, int64_t transformPoints, int64_t pointsPerThread) {
  if (threadCount > 0) return threadCount;
  const int64_t wanted = std::max<int64_t>(1, transformPoints / pointsPerThread);
  return static_cast<int32_t>(std::min<int64_t>(wanted, usableCoreCount()));
}

}  // namespace vesculan
