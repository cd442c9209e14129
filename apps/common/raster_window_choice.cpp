/*
 * Settles which cells of a raster are read before any are loaded. Without a requested window the
 * whole raster is taken, provided it fits the grid. A requested window must first lie inside the
 * raster and then fit the grid, and the first test that fails ends in a WindowRefusal whose text
 * quotes the sizes involved.
 */
#include "raster_window_choice.hpp"

#include <string>

namespace vesculan::cli {
namespace {

std::string sizeText(int64_t columns, int64_t rows) {
  return std::to_string(columns) + " x " + std::to_string(rows) + " cells";
}

std::string windowText(const RasterWindow& window) {
  return std::to_string(window.column) + "," + std::to_string(window.row) + "," +
         std::to_string(window.width) + "," + std::to_string(window.height);
}

}  // namespace

RasterWindow chooseWindow(const std::optional<RasterWindow>& requested, int64_t rasterColumns,
                          int64_t rasterRows, const GridCapacity& capacity) {
  const int64_t largestSide = capacity.largestSide;
  const std::string limit = std::to_string(largestSide) + " x " + std::to_string(largestSide) +
                            " cells of " + std::string(capacity.gridName);
  // Each side is limited separately, not the cell count: with a largest side of 3000, a raster of
  // 5000 x 10 cells is refused.
  if (!requested) {
    if (rasterColumns > largestSide || rasterRows > largestSide) {
      throw WindowRefusal("the raster is " + sizeText(rasterColumns, rasterRows) +
                          ", larger than the " + limit +
                          "; choose a part with --window COL,ROW,WIDTH,HEIGHT");
    }
    return RasterWindow{0, 0, rasterColumns, rasterRows};
  }
  const RasterWindow& window = *requested;
  // Compared by subtraction: offsets and sizes are each below 2^63, their sums need not be.
  const bool inside = window.column >= 0 && window.row >= 0 && window.width >= 1 &&
                      window.height >= 1 && window.column < rasterColumns &&
                      window.row < rasterRows && window.width <= rasterColumns - window.column &&
                      window.height <= rasterRows - window.row;
  // With 100 columns, a window at column 90 may be 10 wide, since 10 <= 100 - 90, but not 11. The
  // earlier tests keep the offset from 0 to 99, so the subtraction cannot overflow.
  if (!inside) {
    throw WindowRefusal("--window " + windowText(window) + " does not lie inside the raster of " +
                        sizeText(rasterColumns, rasterRows) + " (columns 0 to " +
                        std::to_string(rasterColumns - 1) + ", rows 0 to " +
                        std::to_string(rasterRows - 1) + ")");
  }
  if (window.width > largestSide || window.height > largestSide) {
    throw WindowRefusal("--window " + windowText(window) + " is " +
                        sizeText(window.width, window.height) + ", larger than the " + limit);
  }
  return window;
}

}  // namespace vesculan::cli
