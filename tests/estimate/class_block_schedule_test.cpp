#include "estimate/class_block_schedule.hpp"

#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

// Plays a schedule: every group's classes must be resident when it runs, every pair
// (x <= y) must come exactly once, no group may pass groupSize.
void expectCompleteAndResident(int32_t classCount, int32_t slotCount, int32_t groupSize) {
  const std::vector<ScheduleRound> rounds = scheduleClassBlocks(classCount, slotCount, groupSize);
  std::vector<int32_t> classInSlot(static_cast<size_t>(std::max(slotCount, 2)), -1);
  std::set<std::pair<int32_t, int32_t>> pairs;
  int32_t loads = 0;
  for (const ScheduleRound& round : rounds) {
    for (const ClassLoad& load : round.loads) {
      ASSERT_GE(load.slot, 0);
      ASSERT_LT(load.slot, std::max(slotCount, classCount == 1 ? 1 : 2));
      classInSlot[static_cast<size_t>(load.slot)] = load.classIndex;
      ++loads;
    }
    for (const PairGroup& group : round.groups) {
      ASSERT_LE(static_cast<int32_t>(group.otherClasses.size()), groupSize);
      ASSERT_FALSE(group.otherClasses.empty());
      auto resident = [&](int32_t c) {
        return std::find(classInSlot.begin(), classInSlot.end(), c) != classInSlot.end();
      };
      ASSERT_TRUE(resident(group.sharedClass));
      for (int32_t other : group.otherClasses) {
        ASSERT_TRUE(resident(other)) << other;
        const auto pair = std::minmax(group.sharedClass, other);
        ASSERT_TRUE(pairs.insert(pair).second)
            << "pair " << pair.first << ", " << pair.second << " twice";
      }
    }
  }
  EXPECT_EQ(pairs.size(), static_cast<size_t>(classCount * (classCount + 1) / 2))
      << classCount << " classes, " << slotCount << " slots";
  if (slotCount >= classCount) EXPECT_EQ(loads, classCount);
}

TEST(ScheduleClassBlocks, CoversEveryPairOnceWithItsSpectraResident) {
  for (int32_t classCount : {0, 1, 2, 3, 4, 5, 7, 10, 12, 17, 34, 35}) {
    for (int32_t slotCount : {1, 2, 3, 4, 6, 11, 34, 35, 36}) {
      for (int32_t groupSize : {1, 3, 4, 8}) {
        expectCompleteAndResident(classCount, slotCount, groupSize);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(ScheduleClassBlocks, TransformsEachClassOnceWhenAllFitAndReusesTheLastPassingClass) {
  // 35 classes in 11 slots: blocks of 10, the later classes passing one by one.
  int32_t loads = 0;
  for (const ScheduleRound& round : scheduleClassBlocks(35, 11, 4)) {
    loads += static_cast<int32_t>(round.loads.size());
  }
  // 35 first transforms, then again the 25, 15 and 5 classes after the first three blocks,
  // less the one class per block change that stays resident.
  EXPECT_EQ(loads, 35 + 25 + 15 + 5 - 3);
}

}  // namespace
}  // namespace vesculan
