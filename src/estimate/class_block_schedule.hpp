#pragma once
// The order in which the correlation engine transforms classes and correlates class pairs
// when not every class spectrum fits in memory at once.
//
// Classes are numbered 0 to classCount - 1 here. Memory holds slotCount spectra. A block of
// slotCount - 1 classes stays resident while the later classes pass through the last slot
// one by one; each class pair (x <= y) is correlated in exactly one round, in groups of up
// to groupSize pairs that share one class (the shared spectrum is read once per group).

#include <cstdint>
#include <vector>

namespace vesculan {

struct PairGroup {
  int32_t sharedClass = 0;
  std::vector<int32_t> otherClasses;  // pairs (sharedClass, other), each once
};

struct ClassLoad {
  int32_t slot = 0;
  int32_t classIndex = 0;
};

struct ScheduleRound {
  std::vector<ClassLoad> loads;  // spectra to compute before the groups run
  std::vector<PairGroup> groups;
};

// slotCount >= 2 (or >= 1 with one class), groupSize >= 1.
std::vector<ScheduleRound> scheduleClassBlocks(int32_t classCount, int32_t slotCount,
                                               int32_t groupSize);

}  // namespace vesculan
