/*
 * Turns raster cells into class codes: the distinct values are tallied, a mapping is built from
 * them, and the mapping is applied to the cells. The same tally then supplies the value and cell
 * count of each class entry.
 */
#include "classified_grid.hpp"

#include <string>

#include "import_failure.hpp"
#include "vesculan/error.hpp"

namespace vesculan::import {

ClassifiedGrid classifyForSampleFile(const RasterCells& cells) {
  try {
    const ValueTally tally = tallyValues(cells);
    // The sample file's limit is checked before the library's, which is higher.
    if (tally.values.size() > static_cast<size_t>(kConsoleLargestClassCount)) {
      throw ImportFailure("the raster holds " + std::to_string(tally.values.size()) +
                          " distinct values; at most " +
                          std::to_string(kConsoleLargestClassCount) + " classes can be imported");
    }
    const ClassMapping mapping(tally.values);
    const Grid grid = classGrid(cells, mapping);
    ClassifiedGrid classified;
    classified.columnCount = grid.columns();
    classified.rowCount = grid.rows();
    classified.codes.assign(grid.cells().begin(), grid.cells().end());
    classified.mapping =
        mapping.keepsValuesAsCodes() ? MappingKind::KeptAsCodes : MappingKind::Renumbered;
    classified.lastClass = mapping.classCount();
    // The tally's values and cellCounts run in parallel, so one index gives both the value and its
    // count. The cast to int64_t would drop a fraction.
    for (size_t index = 0; index < tally.values.size(); ++index) {
      classified.classes.push_back(ClassEntry{mapping.code(tally.values[index]),
                                              static_cast<int64_t>(tally.values[index]),
                                              tally.cellCounts[index]});
    }
    classified.noDataCellCount = tally.noDataCells;
    return classified;
  } catch (const Error& error) {
    // The library's message is kept, so callers need to catch only ImportFailure for it.
    throw ImportFailure(error.what());
  }
}

}  // namespace vesculan::import
