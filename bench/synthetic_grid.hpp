#pragma once
// Seeded synthetic sample grids for the benchmarks: patchy classes and some cells without
// data.

#include <cstdint>
#include <vector>

namespace vesculan::bench {

// columns x rows codes, row by row, in classes 1..classCount in patches (a few cells across),
// about noDataShare of the cells holding no data (0 or -9999). The same seed gives the same
// cells.
std::vector<int32_t> makeSyntheticCells(int32_t columns, int32_t rows, int32_t classCount,
                                        double noDataShare, uint32_t seed);

}  // namespace vesculan::bench
