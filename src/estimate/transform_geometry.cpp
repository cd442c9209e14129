/*
 * Derives every transform and array size from the grid's sides and the largest offsets counted,
 * and finds the largest offset along one axis that a lag count allows.
 */
#include "estimate/transform_geometry.hpp"

#include "estimate/lag_binning.hpp"
#include "estimate/offset_lag_table.hpp"
#include "estimate/transform_size.hpp"

namespace vesculan {

TransformGeometry makeTransformGeometry(int32_t columnCount, int32_t rowCount,
                                        int32_t maxColumnOffset, int32_t maxRowOffset) {
  TransformGeometry geometry;
  geometry.columnCount = columnCount;
  geometry.rowCount = rowCount;
  geometry.maxColumnOffset = maxColumnOffset;
  geometry.maxRowOffset = maxRowOffset;
  // Adding 1 before halving rounds up: 100 columns with offsets to 20 need 120, so half is 60,
  // already even and smooth, and paddedColumns is 120.
  geometry.halfColumns = smoothEvenLengthAtLeast((columnCount + maxColumnOffset + 1) / 2);
  geometry.halfRows = smoothEvenLengthAtLeast((rowCount + maxRowOffset + 1) / 2);
  geometry.paddedColumns = 2 * geometry.halfColumns;
  geometry.paddedRows = 2 * geometry.halfRows;
  geometry.spectrumColumns = geometry.halfColumns + 1;
  geometry.spectrumStride = (geometry.spectrumColumns + 3) / 4 * 4;
  geometry.foldedRows = geometry.halfRows + 1;
  geometry.foldedStride =
      (geometry.spectrumColumns + kLagChunkColumns - 1) / kLagChunkColumns * kLagChunkColumns;
  return geometry;
}

int32_t largestOffsetWithin(int32_t lagCount, int32_t lagWidth, int32_t sideLength) {
  int32_t offset = 0;
  // The walk ends at the first offset that fails, which relies on lags not falling as distance
  // grows.
  while (offset + 1 < sideLength && lagIndex(cellDistance(offset + 1, 0), lagWidth) <= lagCount) {
    ++offset;
  }
  return offset;
}

}  // namespace vesculan
