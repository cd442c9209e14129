#pragma once
// The sizes of the padded class images, their spectra and the folded correlation arrays.
//
// An image of columnCount x rowCount cells is zero-padded to paddedColumns x paddedRows =
// 2 halfColumns x 2 halfRows, halfColumns even and smooth (prime factors 2, 3, 5, 7), with
// paddedColumns >= columnCount + maxColumnOffset: the circular correlation then holds every
// offset |dc| <= maxColumnOffset unmixed with any other (larger offsets may wrap onto each
// other, they are not counted). With maxColumnOffset = columnCount - 1 it holds every offset.
// A spectrum holds spectrumColumns = halfColumns + 1 complex values per row (frequencies
// 0..halfColumns) for every row frequency 0..paddedRows - 1, in place of the padded image,
// rows spectrumStride complex values apart (a multiple of 64 bytes, so every row has the
// alignment of the first, for which the row plan was made). A folded array holds foldedRows =
// halfRows + 1 rows of spectrumColumns values, rows foldedStride doubles apart.

#include <cstddef>
#include <cstdint>

namespace vesculan {

struct TransformGeometry {
  int32_t columnCount = 0;
  int32_t rowCount = 0;
  int32_t maxColumnOffset = 0;
  int32_t maxRowOffset = 0;
  int32_t halfColumns = 0;
  int32_t halfRows = 0;
  int32_t paddedColumns = 0;
  int32_t paddedRows = 0;
  int32_t spectrumColumns = 0;
  int32_t spectrumStride = 0;
  int32_t foldedRows = 0;
  int64_t foldedStride = 0;

  size_t spectrumRowDoubles() const { return 2 * static_cast<size_t>(spectrumStride); }
  size_t slotDoubles() const { return static_cast<size_t>(paddedRows) * spectrumRowDoubles(); }
  size_t bufferDoubles() const {
    return static_cast<size_t>(foldedRows) * static_cast<size_t>(foldedStride);
  }
  // Column chunks of a folded array are gathered into scratch this many doubles apart.
  int64_t scratchStride() const { return (foldedRows + 3) / 4 * 4; }
};

// Offsets up to maxColumnOffset (<= columnCount - 1) and maxRowOffset (<= rowCount - 1).
TransformGeometry makeTransformGeometry(int32_t columnCount, int32_t rowCount,
                                        int32_t maxColumnOffset, int32_t maxRowOffset);

// The largest offset along one axis whose lag (lagIndex of its distance) is at most lagCount,
// and below sideLength.
int32_t largestOffsetWithin(int32_t lagCount, int32_t lagWidth, int32_t sideLength);

}  // namespace vesculan
