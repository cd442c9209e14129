#pragma once
// What a grid read from a raster may hold: the import tool's sample files take 3000 x 3000
// cells and 35 classes, the library counts up to 32768 x 32768 cells and 255 classes. Both
// keep integer values 1 to 35 as the class codes they are and number any other values 1 to
// K in rising order.

#include <cstdint>
#include <string_view>

#include "model/limits.hpp"
#include "vesculan/grid.hpp"

namespace vesculan::import {

struct RasterLimits {
  int64_t largestSide;          // columns and rows of the grid
  int32_t largestClassCount;    // distinct values with data
  int32_t largestKeptCode;      // integer values 1 to this one are kept as codes
  std::string_view gridName;    // "a sample grid": what the refusals say the cells are for
  std::string_view classUse;    // "imported": what the refusals say is done with classes
};

inline constexpr RasterLimits kSampleFileLimits{kMaxGridSide, kMaxClasses, kMaxClasses,
                                                "a sample grid", "imported"};
inline constexpr RasterLimits kLibraryLimits{kLargestGridSide, kLargestClassCount, kMaxClasses,
                                             "the grids vesculan counts", "counted"};

}  // namespace vesculan::import
