/*
 * Maps each cell offset to a bin number and later takes a bin number apart again to store its
 * count. SectorLagBinning packs a lag and a set of sectors into the number, LagMapBinning packs
 * the two offsets. In both, binOf and the adding methods must use the same formula, and bin 0 must
 * never reach the adding methods, since they subtract 1 first.
 */
#include "estimate/unfolded_binning.hpp"

#include <algorithm>
#include <cstdlib>

#include "estimate/lag_binning.hpp"
#include "estimate/transform_geometry.hpp"

namespace vesculan {

SectorLagBinning::SectorLagBinning(const DirectionSectors& sectors, int32_t lagWidth,
                                   int32_t lagCount, int32_t columnCount, int32_t rowCount,
                                   PairCountArrays& arrays)
    : sectors_(sectors),
      lagWidth_(lagWidth),
      // No lag past the grid's diagonal holds a pair: its bins need no room.
      lagCount_(std::min(lagCount, lagIndex(cellDistance(columnCount - 1, rowCount - 1), lagWidth))),
      setCapacity_(2 * sectors.directionCount() + 1),
      arrays_(arrays),
      distanceSums_(arrays.distanceSums.size()) {
  maxColumnOffset_ = largestOffsetWithin(lagCount, lagWidth, columnCount);
  maxRowOffset_ = largestOffsetWithin(lagCount, lagWidth, rowCount);
}

uint32_t SectorLagBinning::setIdOf(uint64_t members) {
  // Workers meet new sets in any order, so ids can differ between runs. addPairs and
  // addEveryClassPairs read sets_ without this lock and must wait until the binOf calls are over.
  std::lock_guard<std::mutex> lock(setLock_);
  const auto found = std::find(sets_.begin(), sets_.end(), members);
  if (found != sets_.end()) return static_cast<uint32_t>(found - sets_.begin());
  sets_.push_back(members);
  return static_cast<uint32_t>(sets_.size() - 1);
}

void SectorLagBinning::prepareWorkers(int32_t workerCount) {
  lastSets_.assign(static_cast<size_t>(workerCount), LastSet{});
}

uint32_t SectorLagBinning::binOf(int32_t dc, int32_t dr, int32_t worker) {
  if (dc == 0 && dr == 0) return 0;
  const int32_t lag = lagIndex(cellDistance(dc, dr), lagWidth_);
  if (lag < 1 || lag > lagCount_) return 0;
  uint64_t members = 0;
  for (int32_t direction = 0; direction < sectors_.directionCount(); ++direction) {
    if (sectors_.contains(direction, dc, dr)) members |= uint64_t{1} << direction;
  }
  // An offset in no sector is not counted. Returning here also keeps 0 out of the cache, where it
  // marks a worker that has seen no set yet.
  if (members == 0) return 0;
  LastSet& last = lastSets_[static_cast<size_t>(worker)];
  if (last.members != members) {
    last.id = setIdOf(members);
    last.members = members;
  }
  // With 2 directions setCapacity_ is 5, so lag 3 and set id 1 give 2 * 5 + 1 + 1 = 12. Taking it
  // apart, 11 / 5 + 1 is lag 3 and 11 % 5 is id 1.
  return static_cast<uint32_t>((lag - 1) * setCapacity_) + last.id + 1;
}

void SectorLagBinning::addPairs(int32_t from, int32_t to, uint32_t bin, int64_t count) {
  const int32_t lag = static_cast<int32_t>((bin - 1) / setCapacity_) + 1;
  const uint64_t members = sets_[(bin - 1) % setCapacity_];
  for (int32_t direction = 0; direction < sectors_.directionCount(); ++direction) {
    // Where sectors overlap, each direction in the set receives the full count.
    if ((members >> direction & 1) != 0) arrays_.pairCount(direction, from, to, lag) += count;
  }
}

void SectorLagBinning::addEveryClassPairs(uint32_t bin, int64_t count,
                                          const ExactSum& distanceSum) {
  const int32_t lag = static_cast<int32_t>((bin - 1) / setCapacity_) + 1;
  const uint64_t members = sets_[(bin - 1) % setCapacity_];
  for (int32_t direction = 0; direction < sectors_.directionCount(); ++direction) {
    if ((members >> direction & 1) == 0) continue;
    const size_t index = arrays_.lagIndex(direction, lag);
    arrays_.lagPairs[index] += count;
    distanceSums_[index].add(distanceSum);
    // The exact sum stays in distanceSums_; the plain value is rewritten after each addition, so
    // rounding does not build up.
    arrays_.distanceSums[index] = distanceSums_[index].value();
  }
}

LagMapBinning::LagMapBinning(int32_t maxOffset, int32_t columnCount, int32_t rowCount,
                             LagMapCountArrays& arrays)
    : maxOffset_(maxOffset), side_(2 * maxOffset + 1), arrays_(arrays) {
  // Offsets the grid cannot hold are left out of the search, but their bins still exist because
  // side_ depends on maxOffset alone.
  maxColumnOffset_ = std::min(maxOffset, columnCount - 1);
  maxRowOffset_ = std::min(maxOffset, rowCount - 1);
}

uint32_t LagMapBinning::binOf(int32_t dc, int32_t dr, int32_t) {
  if (dc == 0 && dr == 0) return 0;
  if (std::abs(dc) > maxOffset_ || std::abs(dr) > maxOffset_) return 0;
  // With maxOffset 2 a side is 5, so offset (-1, 1) gives 3 * 5 + 1 + 1 = 17; addPairs finds 16 /
  // 5 - 2 = 1 and 16 % 5 - 2 = -1.
  return static_cast<uint32_t>((dr + maxOffset_) * side_ + (dc + maxOffset_)) + 1;
}

void LagMapBinning::addPairs(int32_t from, int32_t to, uint32_t bin, int64_t count) {
  const int32_t position = static_cast<int32_t>(bin) - 1;
  const int32_t dr = position / side_ - maxOffset_;
  const int32_t dc = position % side_ - maxOffset_;
  arrays_.pairCount(from, to, dc, dr) += count;
}

}  // namespace vesculan
