#pragma once
// What the unfolded correlation counts into: a bin for every offset (dc, dr) within the
// largest offsets (0: not counted), and where a verified bin count of a class pair goes.

#include <cstdint>
#include <mutex>
#include <vector>

#include "estimate/direction_sectors.hpp"
#include "estimate/exact_sum.hpp"
#include "estimate/pair_count_job.hpp"

namespace vesculan {

class UnfoldedBinning {
 public:
  virtual ~UnfoldedBinning() = default;
  int32_t maxColumnOffset() const noexcept { return maxColumnOffset_; }
  int32_t maxRowOffset() const noexcept { return maxRowOffset_; }
  // Bins 1..binCount(); 0 collects what is not counted.
  virtual int32_t binCount() const noexcept = 0;
  // Before binOf is called from workers 0..workerCount - 1.
  virtual void prepareWorkers(int32_t workerCount) = 0;
  // The bin of offset (dc, dr); called from several workers at once.
  virtual uint32_t binOf(int32_t dc, int32_t dr, int32_t worker) = 0;
  // Adds a verified count of a bin to class pair (from, to).
  virtual void addPairs(int32_t from, int32_t to, uint32_t bin, int64_t count) = 0;
  // Whether the pairs of every class together are counted too, with their distances.
  virtual bool countsEveryClass() const noexcept = 0;
  virtual void addEveryClassPairs(uint32_t bin, int64_t count, const ExactSum& distanceSum) = 0;

 protected:
  int32_t maxColumnOffset_ = 0;
  int32_t maxRowOffset_ = 0;
};

// Bins of (lag, set of sectors holding the offset), counted into PairCountArrays.
class SectorLagBinning final : public UnfoldedBinning {
 public:
  // At most 64 directions.
  SectorLagBinning(const DirectionSectors& sectors, int32_t lagWidth, int32_t lagCount,
                   int32_t columnCount, int32_t rowCount, PairCountArrays& arrays);
  int32_t binCount() const noexcept override { return lagCount_ * setCapacity_; }
  void prepareWorkers(int32_t workerCount) override;
  uint32_t binOf(int32_t dc, int32_t dr, int32_t worker) override;
  void addPairs(int32_t from, int32_t to, uint32_t bin, int64_t count) override;
  bool countsEveryClass() const noexcept override { return true; }
  void addEveryClassPairs(uint32_t bin, int64_t count, const ExactSum& distanceSum) override;

 private:
  uint32_t setIdOf(uint64_t members);

  const DirectionSectors& sectors_;
  int32_t lagWidth_;
  int32_t lagCount_;
  // Sector edges cut the circle into at most 2 D arcs, each with one set of sectors.
  int32_t setCapacity_;
  PairCountArrays& arrays_;
  // [direction][lag]: the distance sums, exact whatever the order of the sets' bins.
  std::vector<ExactSum> distanceSums_;
  std::mutex setLock_;
  std::vector<uint64_t> sets_;  // the sets of sectors seen, by id
  // Each worker's last set and its id: neighbouring offsets mostly share their set.
  struct LastSet {
    uint64_t members = 0;
    uint32_t id = 0;
  };
  std::vector<LastSet> lastSets_;
};

// One bin per offset, counted into LagMapCountArrays.
class LagMapBinning final : public UnfoldedBinning {
 public:
  LagMapBinning(int32_t maxOffset, int32_t columnCount, int32_t rowCount,
                LagMapCountArrays& arrays);
  int32_t binCount() const noexcept override { return side_ * side_; }
  void prepareWorkers(int32_t) override {}
  uint32_t binOf(int32_t dc, int32_t dr, int32_t worker) override;
  void addPairs(int32_t from, int32_t to, uint32_t bin, int64_t count) override;
  bool countsEveryClass() const noexcept override { return false; }
  void addEveryClassPairs(uint32_t, int64_t, const ExactSum&) override {}

 private:
  int32_t maxOffset_;
  int32_t side_;
  LagMapCountArrays& arrays_;
};

}  // namespace vesculan
