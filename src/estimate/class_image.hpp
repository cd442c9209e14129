#pragma once
// The class of every cell of a grid, as the pair counters read it: one byte per cell, row by
// row, 0 for a cell that takes part in no counted pair (no data, or a code above the class
// count), the class code 1..classCount otherwise.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesculan {

struct ClassImage {
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t classCount = 0;             // 1..255
  std::vector<uint8_t> classes;       // columns * rows, row by row
  std::vector<int64_t> cellCounts;    // [code] for codes 0..classCount
};

// From columns x rows codes, row r (from 0) starting at cells + r * rowStride.
ClassImage makeClassImage(int32_t columns, int32_t rows, int32_t classCount,
                          const int32_t* cells, std::ptrdiff_t rowStride);

}  // namespace vesculan
