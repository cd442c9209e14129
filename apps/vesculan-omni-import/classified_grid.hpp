#pragma once
// The grid the import tool writes: the class codes of the window read, how the raster values
// became codes, and the classes present with their raster values and cells.

#include <cstdint>
#include <vector>

#include "vesculan/grid.hpp"
#include "vesculan/raster.hpp"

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
  std::vector<int32_t> codes;  // row-major, top row first; -9999 without data
  MappingKind mapping = MappingKind::KeptAsCodes;
  int32_t lastClass = 0;            // the class range is 1 to lastClass
  std::vector<ClassEntry> classes;  // the codes present, rising
  int64_t noDataCellCount = 0;

  int32_t code(int32_t column, int32_t row) const {  // both from 0
    return codes[static_cast<size_t>(row) * static_cast<size_t>(columnCount) +
                 static_cast<size_t>(column)];
  }
};

// The cells as class codes by the raster library's rules, within the sample file's 35
// classes. Throws ImportFailure.
ClassifiedGrid classifyForSampleFile(const RasterCells& cells);

}  // namespace vesculan::import
