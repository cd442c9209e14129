#include "estimate/offset_lag_table.hpp"

#include <algorithm>
#include <atomic>

#include "estimate/lag_binning.hpp"
#include "estimate/worker_pool.hpp"

namespace vesculan {
namespace {

// Bins are computed first with this mark for the offsets beyond the grid, and the mark is
// replaced by outsideBin() once the largest lag is known.
constexpr uint16_t kOutsideMark = 0xFFFF;

}  // namespace

OffsetLagTable::OffsetLagTable(int32_t columnCount, int32_t rowCount, int32_t lagWidth,
                               int32_t lagCount, int32_t paddedColumns, int32_t paddedRows,
                               int32_t spanColumns, int32_t spanRows, WorkerPool* pool)
    : spanRows_(spanRows) {
  const int32_t chunkCount = (spanColumns + kLagChunkColumns - 1) / kLagChunkColumns;
  bins_.assign(static_cast<size_t>(chunkCount) * chunkSize(), kOutsideMark);
  std::atomic<int32_t> nextRow{0};
  std::atomic<int32_t> largest{0};
  auto fillRows = [&](int32_t) {
    int32_t ownLargest = 0;
    // A point is reached by offsets +-b (mod paddedRows) of the grid when one of them lies
    // within rowCount - 1; it is unmixed when only b itself does.
    for (int32_t b = nextRow++; b < spanRows; b = nextRow++) {
      const bool rowReached = b < rowCount || paddedRows - b < rowCount;
      if (!rowReached) continue;
      const bool rowUnmixed = b < rowCount && paddedRows - b >= rowCount;
      for (int32_t a = 0; a < spanColumns; ++a) {
        const bool columnReached = a < columnCount || paddedColumns - a < columnCount;
        if (!columnReached) continue;
        const bool unmixed = rowUnmixed && a < columnCount && paddedColumns - a >= columnCount;
        const int32_t lag = unmixed ? lagIndex(cellDistance(a, b), lagWidth) : 0;
        const bool stored = lag >= 1 && lag <= lagCount && (a != 0 || b != 0);
        if (stored) ownLargest = std::max(ownLargest, lag);
        bins_[static_cast<size_t>(a / kLagChunkColumns) * chunkSize() +
              static_cast<size_t>(a % kLagChunkColumns) * static_cast<size_t>(spanRows) +
              static_cast<size_t>(b)] = static_cast<uint16_t>(stored ? lag : 0);
      }
    }
    int32_t seen = largest.load();
    while (ownLargest > seen && !largest.compare_exchange_weak(seen, ownLargest)) {
    }
  };
  if (pool != nullptr) {
    pool->run(fillRows);
  } else {
    fillRows(0);
  }
  largestLag_ = largest.load();
  const uint16_t outside = static_cast<uint16_t>(outsideBin());
  std::replace(bins_.begin(), bins_.end(), kOutsideMark, outside);
}

}  // namespace vesculan
