#pragma once
// The sample grid: header values and one signed 32-bit code per cell, addressed
// (column, row) from 1. Fixed capacity; every field and cell starts at 0.

#include <cstdint>

#include "model/limits.hpp"

namespace vesculan {

struct SampleGrid {
  int32_t columnCount = 0;
  int32_t rowCount = 0;
  int32_t firstClass = 0;
  int32_t lastClass = 0;
  int32_t classCount = 0;
  // Row-major: the cells of one row lie next to each other.
  int32_t cells[kMaxGridSide * kMaxGridSide] = {};

  int32_t& cell(int32_t column, int32_t row) {
    return cells[static_cast<int64_t>(row - 1) * kMaxGridSide + (column - 1)];
  }
  int32_t cell(int32_t column, int32_t row) const {
    return cells[static_cast<int64_t>(row - 1) * kMaxGridSide + (column - 1)];
  }
  // The cells of one row, column 1 first.
  const int32_t* rowCells(int32_t row) const {
    return cells + static_cast<int64_t>(row - 1) * kMaxGridSide;
  }
};

}  // namespace vesculan
