#pragma once
// Folded cross-correlations of class spectra, tallied into exact pair counts per lag.
//
// For spectra x and y, the folded product per row frequency l,
// Re(conj x(k, l) y(k, l)) + Re(conj x(k, -l) y(k, -l)), is the spectrum of the correlation
// summed over the four sign combinations of an offset (+-a, +-b); its two-dimensional DCT-I
// of (halfColumns + 1) x (halfRows + 1) points (a quarter of the full inverse) gives those
// sums, scaled by 2 / (paddedColumns paddedRows), twice where a or b is 0 or half the padded
// length. Rows are transformed in place, columns gathered kLagChunkColumns at a time into
// scratch, where the values are also rounded, checked and binned through the lag table.
// Pairs that share a spectrum are correlated in one group, so the shared one is read once.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "estimate/cosine_transform.hpp"
#include "estimate/fftw_resources.hpp"
#include "estimate/folded_count_tally.hpp"
#include "estimate/offset_lag_table.hpp"
#include "estimate/transform_geometry.hpp"

namespace vesculan {

class CountControl;
class SpectrumStore;
class WorkerPool;

class FoldedCorrelator {
 public:
  FoldedCorrelator(const TransformGeometry& geometry, int32_t groupSize, int32_t workerCount,
                   const OffsetLagTable& lags);

  static size_t byteCount(const TransformGeometry& geometry, int32_t groupSize,
                          int32_t workerCount);

  // Correlates the spectrum in sharedSlot with the one in each of otherSlots (at most the
  // group size); countBounds: a bound no count of the pair can pass. With distances, the
  // tallies also sum the distances of the pairs (for the first pair only). Afterwards
  // tally(p) and zeroOffset(p) hold pair p's verified-ready results (the workers' tallies
  // summed).
  void correlate(const SpectrumStore& store, int32_t sharedSlot,
                 std::span<const int32_t> otherSlots, std::span<const double> countBounds,
                 bool withDistances, WorkerPool& pool, const CountControl& control);
  // The transforms alone, of whatever the buffers hold (the benchmark's floor).
  void transformOnly(int32_t pairCount, WorkerPool& pool, const CountControl& control);
  void clear(WorkerPool& pool);

  const FoldedCountTally& tally(int32_t pair) const { return tallies_[0][static_cast<size_t>(pair)]; }
  // The count at offset (0, 0), or -1 when its value was not a whole number.
  int64_t zeroOffset(int32_t pair) const { return zeroOffsets_[static_cast<size_t>(pair)]; }

 private:
  void formProductsAndTransformRows(const SpectrumStore* store, int32_t sharedSlot,
                                    std::span<const int32_t> otherSlots, int32_t pairCount,
                                    WorkerPool& pool, const CountControl& control);
  void transformColumnsAndTally(int32_t pairCount, std::span<const double> countBounds,
                                bool withDistances, bool tallying, WorkerPool& pool,
                                const CountControl& control);
  void halveDoubledOffsets(double* scratch, int32_t firstColumn, int32_t span) const;

  TransformGeometry geometry_;
  const OffsetLagTable& lags_;
  std::vector<FftwArray> buffers_;     // folded correlations of one group
  std::vector<FftwArray> scratches_;   // one column chunk per worker
  std::vector<FftwArray> cosineWork_;  // the cosine transforms' work, per worker
  std::unique_ptr<CosineTransform> rowTransform_;
  std::unique_ptr<CosineTransform> columnTransform_;
  std::vector<std::vector<FoldedCountTally>> tallies_;  // [worker][pair of the group]
  std::vector<int64_t> zeroOffsets_;
};

}  // namespace vesculan
