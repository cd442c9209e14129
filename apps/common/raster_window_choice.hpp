#pragma once
// Which cells of a raster a program reads: the whole raster, or the window its command line
// names (--window COL,ROW,WIDTH,HEIGHT), checked against the raster and against the capacity
// of the grid the cells become.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vesculan/raster.hpp"

namespace vesculan::cli {

struct GridCapacity {
  int64_t largestSide;        // columns and rows of the grid
  std::string_view gridName;  // "a sample grid": what the refusals say the cells are for
};

// A window that cannot be read; the message names the option and the raster's extent.
class WindowRefusal : public std::runtime_error {
 public:
  explicit WindowRefusal(const std::string& message) : std::runtime_error(message) {}
};

// Throws WindowRefusal when the window leaves the raster or the cells exceed the grid's
// capacity in either direction.
RasterWindow chooseWindow(const std::optional<RasterWindow>& requested, int64_t rasterColumns,
                          int64_t rasterRows, const GridCapacity& capacity);

}  // namespace vesculan::cli
