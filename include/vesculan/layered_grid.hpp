#pragma once
// 3-D grids (voxel models) and grids whose cells are not square: counts with a cell
// spacing per axis.
//
// A 3-D grid is an array (layers, rows, columns): layer 1 is the top, row 1 the north edge,
// column 1 the west edge. Where the spacing is the same on every axis, distances and the lag
// width are in cells, as for estimate(); where it differs between axes they are in map
// units, a pair's offset being its offset in columns, rows and layers times the spacing.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "vesculan/grid.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

class LayeredGrid {
 public:
  // cells: layers * rows * columns codes, layer by layer (the top first), each layer row by
  // row as in Grid. Codes, sides (each 1..kLargestGridSide) and classCount as for Grid.
  // Throws Error.
  static LayeredGrid fromCells(int layers, int rows, int columns, int classCount,
                               std::span<const int32_t> cells);
  static LayeredGrid adoptCells(int layers, int rows, int columns, int classCount,
                                std::vector<int32_t>&& cells);

  int layers() const noexcept { return layers_; }
  int rows() const noexcept { return rows_; }
  int columns() const noexcept { return columns_; }
  int classCount() const noexcept { return classCount_; }
  int64_t validCellCount() const noexcept { return validCellCount_; }
  std::span<const int32_t> cells() const noexcept { return cells_; }

 private:
  LayeredGrid() = default;
  int layers_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  int classCount_ = 0;
  int64_t validCellCount_ = 0;
  std::vector<int32_t> cells_;
};

// The cell size per axis in map units, each above 0.
struct GridSpacing {
  double layer = 1;   // thickness of a layer (dz)
  double row = 1;     // height of a row (dy)
  double column = 1;  // width of a column (dx)
};

struct SpacedEstimateOptions {
  double width = 1;  // the lag width, above 0, in cells or map units (see above)
  int maxLag = 0;    // report lags 1..maxLag; required
  // Empty: every pair. 3-D grids take cones, verticalDirection, horizontalDirection and
  // tolerance 180; 2-D grids take sectors, as estimate does.
  std::vector<Direction> directions;
  GridSpacing spacing;
  int threads = 0;                   // 0: every core the process may use
  std::size_t memoryBudgetBytes = 0;  // 0: no limit but the machine's
  std::function<bool(double doneShare)> progress;  // as EstimateOptions::progress
};

// The transiograms of the grid: ordered pairs of distinct counted cells in lag
// L = floor(d / width + 0.99f), 1 <= L <= maxLag. A 3-D grid of one layer with the same
// spacing on every axis gives the counts estimate() gives for its one layer. Counts and
// distance sums are the same for any thread count. Throws Error 6609 for options out of
// range, 6608 beyond the memory budget, 6607 when cancelled, and for a grid without a valid
// cell.
Transiograms estimateSpaced(const LayeredGrid& grid, const SpacedEstimateOptions& options);
// A 2-D grid with rows spacing.row and columns spacing.column apart (spacing.layer unused).
Transiograms estimateSpaced(const Grid& grid, const SpacedEstimateOptions& options);

}  // namespace vesculan
