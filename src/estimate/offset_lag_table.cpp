#include "estimate/offset_lag_table.hpp"

#include <algorithm>
#include <atomic>

#include "estimate/lag_binning.hpp"
#include "estimate/worker_pool.hpp"
#include "model/limits.hpp"

namespace vesculan {

OffsetLagTable::OffsetLagTable(int32_t columnCount, int32_t rowCount, int32_t lagWidth,
                               WorkerPool* pool)
    : columnCount_(columnCount),
      lags_(static_cast<size_t>(columnCount) * static_cast<size_t>(rowCount)) {
  std::atomic<int32_t> nextRow{0};
  std::atomic<int32_t> largest{0};
  auto fillRows = [&](int32_t) {
    int32_t ownLargest = 0;
    for (int32_t rowOffset = nextRow++; rowOffset < rowCount; rowOffset = nextRow++) {
      uint16_t* lags = lags_.data() + static_cast<size_t>(rowOffset) * static_cast<size_t>(columnCount);
      for (int32_t columnOffset = 0; columnOffset < columnCount; ++columnOffset) {
        const int32_t lag = lagIndex(cellDistance(columnOffset, rowOffset), lagWidth);
        const bool stored = lag >= 1 && lag <= kMaxLags;
        lags[columnOffset] = static_cast<uint16_t>(stored ? lag : 0);
        if (stored) ownLargest = std::max(ownLargest, lag);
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
  lags_[0] = 0;  // a cell and itself are not a pair
  largestLag_ = largest.load();
}

}  // namespace vesculan
