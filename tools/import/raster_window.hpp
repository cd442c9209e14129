#pragma once
// Which cells of the raster become the sample grid: the whole raster, or the window the
// command line names, checked against the raster and against the grid's capacity.

#include <cstdint>
#include <optional>

#include "import_arguments.hpp"

namespace vesculan::import {

// Throws ImportFailure when the window leaves the raster or the cells exceed the grid's
// capacity of kMaxGridSide in either direction.
RasterWindow chooseWindow(const std::optional<RasterWindow>& requested, int64_t rasterColumns,
                          int64_t rasterRows);

}  // namespace vesculan::import
