#pragma once
// The lag bin of every offset (a, b) = (|column offset|, |row offset|) of a folded
// correlation array, computed once with lagIndex, so that counting needs no square root.
//
// The folded array holds spanColumns x spanRows offsets of a circular correlation of
// paddedColumns x paddedRows points. Bins: the lag itself for an offset whose lag lies in
// 1..lagCount (and that no other offset of the grid wraps onto), outsideBin() for a point
// that no offset of the grid reaches, even wrapped (its count must be 0), and 0 for every
// other point (offset (0, 0), lags past lagCount, wrapped offsets). The table is kept in chunks of kLagChunkColumns columns, each chunk column after column
// (row offsets 0..spanRows - 1 of one column offset together), in the order in which the
// engine reads a column chunk of the folded array.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesculan {

class WorkerPool;

inline constexpr int32_t kLagChunkColumns = 8;

class OffsetLagTable {
 public:
  // The rows are computed on the pool's workers when a pool is given.
  OffsetLagTable(int32_t columnCount, int32_t rowCount, int32_t lagWidth, int32_t lagCount,
                 int32_t paddedColumns, int32_t paddedRows, int32_t spanColumns,
                 int32_t spanRows, WorkerPool* pool = nullptr);

  // The bins of the chunk that starts at column offset chunk * kLagChunkColumns: for each of
  // its kLagChunkColumns column offsets, spanRows bins (row offsets 0..spanRows - 1).
  const uint16_t* chunk(int32_t chunkIndex) const noexcept {
    return bins_.data() + static_cast<size_t>(chunkIndex) * chunkSize();
  }
  int32_t bin(int32_t columnOffset, int32_t rowOffset) const noexcept {
    return chunk(columnOffset / kLagChunkColumns)
        [static_cast<size_t>(columnOffset % kLagChunkColumns) * static_cast<size_t>(spanRows_) +
         static_cast<size_t>(rowOffset)];
  }
  size_t byteCount() const noexcept { return bins_.size() * sizeof(uint16_t); }
  // The largest lag any offset of the grid gets (0 when none is stored).
  int32_t largestLag() const noexcept { return largestLag_; }
  int32_t outsideBin() const noexcept { return largestLag_ + 1; }

 private:
  size_t chunkSize() const noexcept {
    return static_cast<size_t>(spanRows_) * kLagChunkColumns;
  }

  int32_t spanRows_;
  std::vector<uint16_t> bins_;
  int32_t largestLag_ = 0;
};

}  // namespace vesculan
