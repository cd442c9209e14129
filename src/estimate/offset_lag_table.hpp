#pragma once
// The lag number of every offset (|column offset|, |row offset|) of a grid, computed once
// with lagIndex, so that counting needs no square root per pair.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesculan {

class WorkerPool;

class OffsetLagTable {
 public:
  // Offsets 0..columnCount - 1 by 0..rowCount - 1. An offset whose lag lies outside
  // 1..kMaxLags (among them offset 0) gets lag 0: its pairs are not stored. The rows are
  // computed on the pool's workers when a pool is given.
  OffsetLagTable(int32_t columnCount, int32_t rowCount, int32_t lagWidth,
                 WorkerPool* pool = nullptr);

  int32_t lag(int32_t columnOffset, int32_t rowOffset) const noexcept {
    return lags_[static_cast<size_t>(rowOffset) * static_cast<size_t>(columnCount_) +
                 static_cast<size_t>(columnOffset)];
  }
  // The lags of row offset rowOffset, column offset 0 first.
  const uint16_t* row(int32_t rowOffset) const noexcept {
    return lags_.data() + static_cast<size_t>(rowOffset) * static_cast<size_t>(columnCount_);
  }
  // The largest lag any offset gets (0 when none is stored).
  int32_t largestLag() const noexcept { return largestLag_; }

 private:
  int32_t columnCount_;
  std::vector<uint16_t> lags_;
  int32_t largestLag_ = 0;
};

}  // namespace vesculan
