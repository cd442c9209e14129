#pragma once
// Reads a grid in the free-form sample layout: read request 1 gives columnCount and rowCount,
// request 2 firstClass and lastClass, then one request per row gives the cells (1, r) ..
// (columnCount, r). classCount = lastClass - firstClass + 1. Cells left empty (null values,
// a slash) hold 0, no data.
//
// Refusals (thrown as Error, operation READ, the source's name, so the report names the file
// at fault):
//   - right after the header, before any cell is stored: grid sides outside 1 to maxSide
//     (gridSideOutOfRange) and classCount outside 1 to maxClasses (classCountOutOfRange);
//   - after the rows are read and the source is closed: a valid code (not 0, not -9999)
//     below 1 or above maxCode (classCodeOutOfRange).

#include <cstdint>

#include "input/text_source.hpp"
#include "vesculan/grid.hpp"

namespace vesculan {

struct SampleGridLimits {
  int32_t maxSide;
  int32_t maxClasses;
  int32_t maxCode;
  // Whether the refusals name these limits (the library's) rather than carry the console
  // program's texts alone.
  bool describeLimits;
};

// The console program's tables: 3000 x 3000 cells, 35 classes, codes 1 to 35.
inline constexpr SampleGridLimits kConsoleGridLimits{3000, 35, 35, false};
// The library's: sides up to 32768, up to 255 classes, any positive code.
inline constexpr SampleGridLimits kLibraryGridLimits{kLargestGridSide, kLargestClassCount, INT32_MAX,
                                                     true};

// Reads from source and closes it.
Grid readSampleGrid(TextSource& source, const SampleGridLimits& limits);

}  // namespace vesculan
