/*
 * Copies chosen directions and the first lags of a result into new counts, and builds a smaller
 * result from them.
 */
#include "result_slicing.hpp"

#include <cstddef>

namespace vesculan::cli {

// The directions are indices into result and come out in the order given. lagCount must not exceed
// the lag count of result, or a copied run would reach into the next one.
Transiograms sliceResult(const Transiograms& result, const std::vector<int>& directions,
                         int lagCount) {
  const int classCount = result.classCount();
  const size_t lags = static_cast<size_t>(result.lagCount());
  TransiogramCounts counts;
  counts.classCount = classCount;
  counts.lagCount = lagCount;
  counts.width = result.width();
  const auto pairs = result.pairCounts();
  const auto sums = result.distanceSums();
  const auto lagPairs = result.lagPairCounts();
  for (const int direction : directions) {
    counts.directions.push_back(result.direction(direction));
    const size_t lagBase = static_cast<size_t>(direction) * lags;
    for (int lag = 0; lag < lagCount; ++lag) {
      counts.distanceSums.push_back(sums[lagBase + static_cast<size_t>(lag)]);
      counts.lagPairs.push_back(lagPairs[lagBase + static_cast<size_t>(lag)]);
    }
    for (int from = 0; from < classCount; ++from) {
      for (int to = 0; to < classCount; ++to) {
        // Pairs lie by direction, from class, to class and lag. With 2 classes and 10 lags,
        // direction 1, from 0, to 1 starts at ((1 * 2 + 0) * 2 + 1) * 10 = 50.
        const size_t base =
            ((static_cast<size_t>(direction) * classCount + from) * classCount + to) * lags;
        counts.pairs.insert(counts.pairs.end(), pairs.begin() + base,
                            pairs.begin() + base + lagCount);
      }
    }
  }
  // The cell totals belong to the whole map and are taken over uncut.
  counts.classCells.assign(result.classCellCounts().begin(), result.classCellCounts().end());
  counts.validCells = result.validCells();
  counts.mapLagCount = result.mapLagCount();
  return Transiograms::fromCounts(std::move(counts));
}

}  // namespace vesculan::cli
