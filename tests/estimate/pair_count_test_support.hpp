#pragma once
// Seeded random grids and comparisons of pair counts for the pair-count tests.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/pair_count_job.hpp"
#include "vesculan/error.hpp"

namespace vesculan::testing {

// Patchy classes: each cell copies its left or upper neighbour often, so classes come in
// runs and blobs; about noDataShare of the cells hold no data (0 or -9999), and codes up to
// classCount + 2 occur.
inline Grid makeRandomGrid(std::mt19937& random, int32_t columns, int32_t rows,
                           int32_t classCount, double noDataShare) {
  const int32_t highestCode = std::min(255, classCount + 2);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int32_t> code(1, highestCode);
  std::vector<int32_t> cells(static_cast<size_t>(columns) * rows);
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      int32_t value = code(random);
      const double draw = share(random);
      if (draw < 0.35 && column > 0) value = cells[static_cast<size_t>(row) * columns + column - 1];
      else if (draw < 0.6 && row > 0) value = cells[static_cast<size_t>(row - 1) * columns + column];
      if (share(random) < noDataShare) value = share(random) < 0.5 ? 0 : -9999;
      cells[static_cast<size_t>(row) * columns + column] = value;
    }
  }
  return Grid::fromCells(columns, rows, classCount, cells);
}

// Equal counts entry by entry, distance sums within 1e-9 relative.
inline void expectSameCounts(const PairCountArrays& actual, const PairCountArrays& expected,
                             const std::string& description) {
  ASSERT_EQ(actual.classCount, expected.classCount) << description;
  ASSERT_EQ(actual.lagCount, expected.lagCount) << description;
  ASSERT_EQ(actual.directionCount, expected.directionCount) << description;
  ASSERT_EQ(actual.pairs.size(), expected.pairs.size()) << description;
  int32_t mismatches = 0;
  for (size_t index = 0; index < expected.pairs.size(); ++index) {
    if (actual.pairs[index] != expected.pairs[index] && ++mismatches <= 3) {
      ADD_FAILURE() << description << ": pairs[" << index << "] = " << actual.pairs[index]
                    << ", expected " << expected.pairs[index];
    }
  }
  EXPECT_EQ(mismatches, 0) << description;
  EXPECT_EQ(actual.lagPairs, expected.lagPairs) << description;
  ASSERT_EQ(actual.distanceSums.size(), expected.distanceSums.size()) << description;
  for (size_t index = 0; index < expected.distanceSums.size(); ++index) {
    EXPECT_NEAR(actual.distanceSums[index], expected.distanceSums[index],
                1e-9 * std::max(1.0, expected.distanceSums[index]))
        << description << ": distanceSums[" << index << "]";
  }
}

// The failure number a count's exception carries.
inline int failureNumberOf(const std::exception& failure) {
  const auto* error = dynamic_cast<const Error*>(&failure);
  return error != nullptr ? errorNumber(error->code()) : 0;
}

}  // namespace vesculan::testing
