// One tile of a larger map, counted in its block by the corners of the pairs' bounding boxes.
//
// A pair in lags 1..maxLag spans at most the halo in rows and in columns, so both its cells
// lie in the block of a tile whose north-west corner it has. The block's pairs, less those
// wholly in its southern strip (the rows below the tile) and those wholly in its eastern
// strip (the columns right of the tile), plus those in both strips (taken off twice), are
// exactly the pairs whose corner lies in the tile; every pair of the map has its corner in
// one tile. The four parts are counted apart and their counts summed with those signs, in
// that order, so that the result does not depend on the thread count.

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "estimate/lag_binning.hpp"
#include "estimate/transiogram_estimation.hpp"
#include "model/failure_report.hpp"
#include "model/grid_builder.hpp"
#include "model/transiograms_builder.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {
namespace {

struct BlockPart {
  int firstColumn = 0;  // from 0, in the block
  int firstRow = 0;
  int columns = 0;
  int rows = 0;
  int sign = 1;
};

Grid partOf(const Grid& block, const BlockPart& part) {
  std::vector<int32_t> cells;
  cells.reserve(static_cast<size_t>(part.columns) * static_cast<size_t>(part.rows));
  const auto codes = block.cells();
  for (int row = part.firstRow; row < part.firstRow + part.rows; ++row) {
    const auto start = codes.begin() + static_cast<ptrdiff_t>(row) * block.columns() +
                       part.firstColumn;
    cells.insert(cells.end(), start, start + part.columns);
  }
  return GridBuilder::adopt(part.columns, part.rows, block.classCount(), std::move(cells));
}

// The parts in the order their counts are summed: the block, its southern strip, its
// eastern strip and the corner they share; strips the block does not reach are left out.
std::vector<BlockPart> partsOf(const Grid& block, int tileColumns, int tileRows) {
  const int southRows = block.rows() - tileRows;
  const int eastColumns = block.columns() - tileColumns;
  std::vector<BlockPart> parts = {{0, 0, block.columns(), block.rows(), 1}};
  if (southRows > 0) parts.push_back({0, tileRows, block.columns(), southRows, -1});
  if (eastColumns > 0) parts.push_back({tileColumns, 0, eastColumns, block.rows(), -1});
  if (southRows > 0 && eastColumns > 0) {
    parts.push_back({tileColumns, tileRows, eastColumns, southRows, 1});
  }
  return parts;
}

template <typename Value>
void addSigned(std::vector<Value>& into, std::span<const Value> from, int sign) {
  for (size_t index = 0; index < into.size(); ++index) {
    into[index] = into[index] + static_cast<Value>(sign) * from[index];
  }
}

}  // namespace

int tileHalo(int width, int maxLag) {
  checkLags(width, maxLag);
  // Lag maxLag ends below (maxLag + 1) * width; a few steps back lies its last offset.
  int64_t offset = (static_cast<int64_t>(maxLag) + 1) * width;
  while (lagIndex(cellDistance(offset, 0), width) > maxLag) --offset;
  return static_cast<int>(std::min<int64_t>(offset, std::numeric_limits<int>::max()));
}

Transiograms estimateTile(const Grid& block, int tileColumns, int tileRows,
                          const EstimateOptions& options) {
  if (!options.maxLag) {
    throw makeError(Failure::argumentOutOfRange,
                    "a tile needs its maximum lag: the lags cannot follow from its block");
  }
  if (tileColumns < 1 || tileColumns > block.columns() || tileRows < 1 ||
      tileRows > block.rows()) {
    throw makeError(Failure::argumentOutOfRange,
                    "a tile of " + std::to_string(tileColumns) + " x " + std::to_string(tileRows) +
                        " cells does not fit its block of " + std::to_string(block.columns()) +
                        " x " + std::to_string(block.rows()));
  }
  const PairCountJob checked = checkedCountJob(block, options);

  TransiogramCounts counts;
  counts.classCount = block.classCount();
  counts.lagCount = checked.lagCount;
  counts.width = checked.lagWidth;
  counts.directions = directionsOf(checked);
  const size_t lagEntries = counts.directions.size() * static_cast<size_t>(counts.lagCount);
  const size_t classes = static_cast<size_t>(counts.classCount);
  counts.pairs.assign(lagEntries * classes * classes, 0);
  counts.distanceSums.assign(lagEntries, 0.0);
  counts.lagPairs.assign(lagEntries, 0);
  counts.classCells.assign(classes, 0);

  const std::vector<BlockPart> parts = partsOf(block, tileColumns, tileRows);
  double totalCells = 0;
  for (const BlockPart& part : parts) totalCells += static_cast<double>(part.columns) * part.rows;
  double cellsDone = 0;
  for (const BlockPart& part : parts) {
    const double partCells = static_cast<double>(part.columns) * part.rows;
    std::optional<Grid> strip;
    const bool wholeBlock = part.columns == block.columns() && part.rows == block.rows();
    const Grid& grid = wholeBlock ? block : strip.emplace(partOf(block, part));
    if (grid.validCellCount() > 0) {
      PairCountJob job = checked;
      job.grid = &grid;
      if (options.progress) {
        job.progress = [&, partCells](double share) {
          return options.progress((cellsDone + share * partCells) / totalCells);
        };
      }
      const Transiograms counted = countTransiograms(job);
      addSigned(counts.pairs, counted.pairCounts(), part.sign);
      addSigned(counts.distanceSums, counted.distanceSums(), part.sign);
      addSigned(counts.lagPairs, counted.lagPairCounts(), part.sign);
    }
    cellsDone += partCells;
  }
  // Without pairs a lag's distance sum is zero, not what the subtraction rounds to.
  for (size_t index = 0; index < lagEntries; ++index) {
    if (counts.lagPairs[index] == 0) counts.distanceSums[index] = 0.0;
  }
  const auto codes = block.cells();
  for (int row = 0; row < tileRows; ++row) {
    for (int column = 0; column < tileColumns; ++column) {
      const int32_t code = codes[static_cast<size_t>(row) * block.columns() + column];
      if (holdsData(code)) ++counts.validCells;
      if (code >= 1 && code <= block.classCount()) ++counts.classCells[static_cast<size_t>(code - 1)];
    }
  }
  return TransiogramsBuilder::build(std::move(counts));
}

}  // namespace vesculan
