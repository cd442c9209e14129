#pragma once
// Which cells of the raster become the sample grid: the whole raster, or the window the
// command line names, checked against the raster and against the grid's capacity.

#include <cstdint>
#include <optional>

#include "raster/raster_limits.hpp"

namespace vesculan::import {

// A rectangle of raster cells. column and row are offsets from the top-left cell of the
// raster, counted from 0 as GDAL counts them (the first row is the northmost).
struct RasterWindow {
  int64_t column = 0;
  int64_t row = 0;
  int64_t width = 0;
  int64_t height = 0;
};

// Throws ImportFailure when the window leaves the raster or the cells exceed the grid's
// capacity of limits.largestSide in either direction.
RasterWindow chooseWindow(const std::optional<RasterWindow>& requested, int64_t rasterColumns,
                          int64_t rasterRows, const RasterLimits& limits = kSampleFileLimits);

}  // namespace vesculan::import
