#pragma once
// Unfolded cross-correlations of class spectra, tallied into exact pair counts per bin of
// offsets (lag and sector, or a single offset).
//
// For spectra x and y (half spectra of real images), conj(x) y is the spectrum of the
// correlation at every offset o = (dc, dr), stored at (dc mod paddedColumns, dr mod
// paddedRows); its inverse (complex columns, gathered kSpectrumChunk at a time, then
// complex-to-real rows in place) gives the counts of (x, y) at o and so those of (y, x) at
// -o. Each row, while in cache, is rounded and checked at every point, and the offsets within
// the largest ones are binned through a table made once: forward for (x, y), mirrored for
// (y, x).

#include <cstdint>
#include <span>
#include <vector>

#include "estimate/exact_sum.hpp"
#include "estimate/fftw_resources.hpp"
#include "estimate/transform_geometry.hpp"

namespace vesculan {

class CountControl;
class SpectrumStore;
class UnfoldedBinning;
class WorkerPool;

// The bin of every offset within the largest ones, row offset after row offset, as runs of
// neighbouring column offsets that share a bin (offsets not counted are left out; column
// offset 0 is a run of its own, so no run holds offsets of both signs).
class UnfoldedOffsetTable {
 public:
  struct BinRun {
    int32_t firstColumnOffset = 0;
    int32_t length = 0;
    uint32_t bin = 0;
  };

  // Stops between rows when control asks for it.
  UnfoldedOffsetTable(const TransformGeometry& geometry, UnfoldedBinning& binning,
                      WorkerPool& pool, const CountControl& control);
  // An estimate of the bytes (the runs of the widest rows).
  static size_t byteCount(const TransformGeometry& geometry);

  const std::vector<BinRun>& runs(int32_t dr) const noexcept {
    return rows_[static_cast<size_t>(dr + maxRowOffset_)];
  }

 private:
  int32_t maxRowOffset_;
  std::vector<std::vector<BinRun>> rows_;
};

struct UnfoldedTally {
  std::vector<double> forward;    // [bin]: counts of (x, y)
  std::vector<double> mirrored;   // [bin]: counts of (y, x)
  std::vector<ExactSum> distances;  // [bin]: forward counts times their distances
  double total = 0.0;             // every point
  double unreached = 0.0;         // points no offset of the grid reaches (must stay 0)
  double zeroOffset = -1.0;       // offset (0, 0)
  int exact = 1;

  void reset(int32_t binCount, bool withDistances);
  void add(const UnfoldedTally& other);
};

class UnfoldedCorrelator {
 public:
  UnfoldedCorrelator(const TransformGeometry& geometry, int32_t groupSize, int32_t workerCount,
                     int32_t binCount, const UnfoldedOffsetTable& table);

  static size_t byteCount(const TransformGeometry& geometry, int32_t groupSize,
                          int32_t workerCount, int32_t binCount);

  // Correlates the spectrum in sharedSlot with the one in each of otherSlots; afterwards
  // tally(p) holds pair p's sums over every worker. With distances, the first pair's tally
  // sums the distances too.
  void correlate(const SpectrumStore& store, int32_t sharedSlot,
                 std::span<const int32_t> otherSlots, std::span<const double> countBounds,
                 bool withDistances, WorkerPool& pool, const CountControl& control);

  const UnfoldedTally& tally(int32_t pair) const { return tallies_[0][static_cast<size_t>(pair)]; }

 private:
  void formProductsAndTransformColumns(const SpectrumStore& store, int32_t sharedSlot,
                                       std::span<const int32_t> otherSlots, WorkerPool& pool,
                                       const CountControl& control);
  void transformRowsAndTally(int32_t pairCount, std::span<const double> countBounds,
                             bool withDistances, WorkerPool& pool, const CountControl& control);
  void tallyRow(double* values, int32_t row, double bound, bool withDistances,
                UnfoldedTally& tally) const;

  TransformGeometry geometry_;
  const UnfoldedOffsetTable& table_;
  int32_t binCount_;
  std::vector<FftwArray> buffers_;    // inverse transforms of one group, laid out as slots
  std::vector<FftwArray> scratches_;  // one column chunk per worker
  std::vector<uint8_t> columnReached_;
  std::vector<uint8_t> rowReached_;
  FftwPlan columnPlan_;
  FftwPlan lastColumnPlan_;
  FftwPlan rowPlan_;
  std::vector<std::vector<UnfoldedTally>> tallies_;  // [worker][pair of the group]
};

}  // namespace vesculan
