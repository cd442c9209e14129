#pragma once
// Turning folded correlation values into exact pair counts per lag, with the checks that
// prove the rounding exact.
//
// A folded value belongs to one offset (a, b) = (|column offset|, |row offset|): the number
// of ordered pairs of cells (class x at the first, class y at the second) whose offsets are
// (+-a, +-b). The transforms deliver it as a double close to a whole number; it is
// accepted only when it lies within 0.25 of a whole number between 0 and a bound that no
// true count can pass. Offsets beyond the grid must be 0.

#include <cstdint>
#include <vector>

#include "estimate/offset_lag_table.hpp"

namespace vesculan {

struct FoldedCountTally {
  std::vector<int64_t> lagCounts;  // [lag], lag 0 collects the pairs that are not stored
  int64_t total = 0;               // every counted pair, offset (0, 0) included
  int64_t zeroOffsetCount = 0;     // the value at offset (0, 0)
  bool exact = true;               // every value passed its check

  void reset(int32_t largestLag);
  void add(const FoldedCountTally& other);
};

struct FoldedGridShape {
  int32_t columnCount = 0;  // offsets 0..columnCount - 1 lie in the grid
  int32_t rowCount = 0;
  int32_t lagWidth = 1;
};

// Adds the values of columns firstColumn..firstColumn + columnSpan - 1 (column = a) of rows
// 0..rowSpan - 1 (row = b) of a row-major array with rowStride doubles per row. Each value
// is multiplied by scale, and halved where a = 0 and again where b = 0 (those offsets were
// summed twice by the fold). countBound is the largest count any offset can hold.
void tallyFoldedValues(const double* values, int64_t rowStride, int32_t firstColumn,
                       int32_t columnSpan, int32_t rowSpan, double scale, double countBound,
                       const FoldedGridShape& shape, const OffsetLagTable& lags,
                       FoldedCountTally& tally);

// Throws the count-verification failure unless every value was exact, the total equals
// firstClassCells * secondClassCells and offset (0, 0) holds firstClassCells for a class
// with itself and 0 for two classes.
void verifyFoldedTally(const FoldedCountTally& tally, int64_t firstClassCells,
                       int64_t secondClassCells, bool sameClass);

}  // namespace vesculan
