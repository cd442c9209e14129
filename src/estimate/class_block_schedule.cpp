/*
 * Plans, in class and slot numbers alone, which spectra to load and which pairs to correlate in
 * each round. scheduleClassBlocks walks the blocks, asks SlotAssignment what a round still has to
 * load, and fills its groups through addPairsWithin and addGroups. The slot contents carry over
 * from round to round, so the rounds must run in the order returned: each lists only the loads
 * that earlier rounds did not leave in place.
 */
#include "estimate/class_block_schedule.hpp"

#include <algorithm>

namespace vesculan {
namespace {

// Which class each slot holds; loads what a round needs into slots whose class it does not.
class SlotAssignment {
 public:
  // Classes count from 0, so -1 marks an empty slot.
  explicit SlotAssignment(int32_t slotCount) : classInSlot_(slotCount, -1) {}

  // Marks the slots of classes already held before loading anything, so that a load cannot evict a
  // class the same round needs. With slots holding 0, 1, 4 and a round needing 0, 1, 3, only class
  // 3 is loaded, into slot 2. The classes must not outnumber the slots, or the search for a free
  // slot would run past the end.
  std::vector<ClassLoad> makeResident(const std::vector<int32_t>& classes) {
    std::vector<ClassLoad> loads;
    std::vector<bool> needed(classInSlot_.size(), false);
    for (int32_t classIndex : classes) {
      const auto held = std::find(classInSlot_.begin(), classInSlot_.end(), classIndex);
      if (held != classInSlot_.end()) needed[held - classInSlot_.begin()] = true;
    }
    for (int32_t classIndex : classes) {
      if (std::find(classInSlot_.begin(), classInSlot_.end(), classIndex) != classInSlot_.end()) {
        continue;
      }
      size_t slot = 0;
      while (needed[slot]) ++slot;
      needed[slot] = true;
      classInSlot_[slot] = classIndex;
      loads.push_back({static_cast<int32_t>(slot), classIndex});
    }
    return loads;
  }

 private:
  std::vector<int32_t> classInSlot_;
};

// Seven others in groups of 3 give groups of 3, 3 and 1, and an empty list gives none. groupSize
// must be at least 1 for the loop to advance.
void addGroups(int32_t sharedClass, const std::vector<int32_t>& others, int32_t groupSize,
               std::vector<PairGroup>& groups) {
  for (size_t first = 0; first < others.size(); first += static_cast<size_t>(groupSize)) {
    PairGroup group;
    group.sharedClass = sharedClass;
    const size_t last = std::min(others.size(), first + static_cast<size_t>(groupSize));
    group.otherClasses.assign(others.begin() + static_cast<std::ptrdiff_t>(first),
                              others.begin() + static_cast<std::ptrdiff_t>(last));
    groups.push_back(std::move(group));
  }
}

// Every pair (x, y) with first <= x <= y < end.
void addPairsWithin(int32_t first, int32_t end, int32_t groupSize,
                    std::vector<PairGroup>& groups) {
  for (int32_t x = first; x < end; ++x) {
    std::vector<int32_t> others;
    for (int32_t y = x; y < end; ++y) others.push_back(y);
    addGroups(x, others, groupSize, groups);
  }
}

std::vector<int32_t> classRange(int32_t first, int32_t end) {
  std::vector<int32_t> classes;
  for (int32_t c = first; c < end; ++c) classes.push_back(c);
  return classes;
}

}  // namespace

std::vector<ScheduleRound> scheduleClassBlocks(int32_t classCount, int32_t slotCount,
                                               int32_t groupSize) {
  std::vector<ScheduleRound> rounds;
  if (classCount <= 0) return rounds;
  // A pair of different classes needs two spectra at once, and blockSize must be at least 1 for
  // the blocks to advance. A single class may do with one slot, since its only round ends the
  // loop.
  slotCount = std::max(slotCount, classCount == 1 ? 1 : 2);
  groupSize = std::max(groupSize, 1);
  SlotAssignment slots(slotCount);
  const int32_t blockSize = slotCount - 1;
  for (int32_t blockStart = 0; blockStart < classCount; blockStart += blockSize) {
    // All remaining classes fit at once, so their pairs close the schedule. With 5 classes and 3
    // slots, classes 4, 3 and 2 pass block 0, 1 in three rounds; this round then keeps 2, loads 3
    // and 4, and brings the total to 15 pairs.
    if (classCount - blockStart <= slotCount) {
      ScheduleRound round;
      round.loads = slots.makeResident(classRange(blockStart, classCount));
      addPairsWithin(blockStart, classCount, groupSize, round.groups);
      rounds.push_back(std::move(round));
      break;
    }
    const int32_t blockEnd = blockStart + blockSize;
    // The later classes pass in descending order, so the last one to pass is the first
    // class of the next block and stays resident.
    for (int32_t passing = classCount - 1; passing >= blockEnd; --passing) {
      ScheduleRound round;
      std::vector<int32_t> resident = classRange(blockStart, blockEnd);
      resident.push_back(passing);
      round.loads = slots.makeResident(resident);
      // The block's own pairs go into its first round only; repeating them for each passing class
      // would count them again.
      if (passing == classCount - 1) addPairsWithin(blockStart, blockEnd, groupSize, round.groups);
      // The passing class is not paired with itself here; that pair comes when a later block or
      // the final round holds it.
      addGroups(passing, classRange(blockStart, blockEnd), groupSize, round.groups);
      rounds.push_back(std::move(round));
    }
  }
  return rounds;
}

}  // namespace vesculan
