#pragma once
// From raster values to class codes. Integer values that all lie in 1 to the limits' largest
// kept code (35) are the codes as they stand; otherwise the distinct values are numbered 1
// to K in rising order. Cells without data get kNoDataCode, and no raster value can become 0
// or kNoDataCode: such a value is renumbered like any other outside 1 to 35.

#include <cstdint>
#include <vector>

#include "raster/raster_limits.hpp"
#include "raster/raster_source.hpp"

namespace vesculan::import {

enum class MappingKind { KeptAsCodes, Renumbered };

struct ClassEntry {
  int32_t code = 0;
  int64_t rasterValue = 0;
  int64_t cellCount = 0;
};

struct ClassifiedGrid {
  int32_t columnCount = 0;
  int32_t rowCount = 0;
  std::vector<int32_t> codes;  // row-major, top row first
  MappingKind mapping = MappingKind::KeptAsCodes;
  int32_t lastClass = 0;             // the class range is 1 to lastClass
  std::vector<ClassEntry> classes;   // the codes present, rising
  int64_t noDataCellCount = 0;

  int32_t code(int32_t column, int32_t row) const {  // both from 0
    return codes[static_cast<size_t>(row) * static_cast<size_t>(columnCount) +
                 static_cast<size_t>(column)];
  }
};

// Cells whose value is one of noDataValues count as cells without data, like those the band
// marks. Throws ImportFailure for a value that is not an integer (naming the first in
// reading order), for more distinct values than the limits' largest class count (naming
// their number), and for a window without a single cell of data.
ClassifiedGrid classifyCells(const RasterCells& cells,
                             const std::vector<double>& noDataValues = {},
                             const RasterLimits& limits = kSampleFileLimits);

}  // namespace vesculan::import
