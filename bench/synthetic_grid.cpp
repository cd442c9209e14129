/*
 * Draws one class per patch, then visits the cells row by row, giving each the class of its own or
 * a nearby patch, or a no-data code. A single generator feeds these draws in turn, so adding or
 * reordering one changes the cells that follow.
 */
#include "synthetic_grid.hpp"

#include <random>
#include <vector>



namespace vesculan::bench {

std::vector<int32_t> makeSyntheticCells(int32_t columns, int32_t rows, int32_t classCount,
                                        double noDataShare, uint32_t seed) {
  std::vector<int32_t> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  std::mt19937 random(seed);
  // Patches: a coarse random field of classes, 6 x 6 cells per patch, with ragged borders
  // (a cell takes a neighbouring patch's class now and then).
  constexpr int32_t kPatch = 6;
  // The spare patches leave room for a jitter of +1 without an upper check: 20 columns give 5
  // patches, and the last cell's patch 19 / 6 = 3 can move to 4.
  const int32_t patchColumns = columns / kPatch + 2;
  const int32_t patchRows = rows / kPatch + 2;
  std::uniform_int_distribution<int32_t> anyClass(1, classCount);
  std::vector<int32_t> patches(static_cast<size_t>(patchColumns) * patchRows);
  for (int32_t& patch : patches) patch = anyClass(random);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  std::uniform_int_distribution<int32_t> jitter(-2, 2);
  for (int32_t row = 1; row <= rows; ++row) {
    for (int32_t column = 1; column <= columns; ++column) {
      int32_t patchColumn = (column - 1) / kPatch;
      int32_t patchRow = (row - 1) / kPatch;
      if (share(random) < 0.3) {
        // Halving truncates towards zero, so -2 to 2 becomes -1, 0, 0, 0, 1.
        patchColumn = std::max(0, patchColumn + jitter(random) / 2);
        patchRow = std::max(0, patchRow + jitter(random) / 2);
      }
      int32_t code = patches[static_cast<size_t>(patchRow) * patchColumns + patchColumn];
      if (share(random) < noDataShare) code = share(random) < 0.5 ? 0 : -9999;
      cells[static_cast<size_t>(row - 1) * columns + (column - 1)] = code;
    }
  }
  return cells;
}

}  // namespace vesculan::bench
