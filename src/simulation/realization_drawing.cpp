// The sequential drawing: a random path through the cells to draw, first those next to known
// (conditioning) cells, then the cells of coarse lattices (every 2^L-th column, row and
// layer) before the finer ones, and on each finer lattice the cells on the lines of the
// coarser one before those on its faces and those before the centres between them, so that
// every cell finds known cells along the axes at about the lattice's spacing. Each cell is
// drawn from
//   P(k) ~ p_k * prod_d T_d(h_d)[k][l_d]
// over its nearest known cells l_d, h_d cells away east, west, north, south, down and up
// (within the tables' reach), times the servo's pull towards the proportions.

#include "simulation/realization_drawing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "simulation/proportion_servo.hpp"
#include "simulation/random_stream.hpp"

namespace vesculan {
namespace {

constexpr int64_t kCellsPerReport = 1 << 14;
constexpr int kCoarsestLevelLimit = 8;
// The path visits the tiles of a stage in random order, and the stage's cells of each tile in
// random order: the known cells a drawing looks at stay in cache.
constexpr int kTileSide = 64;
constexpr int kTileLayers = 8;

// The numbers 0..n-1 (n the size of order) in random order.
std::vector<uint32_t>& randomOrder(std::vector<uint32_t>& order, RandomStream& random) {
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
  return order;
}

// The stage of each cell on the path, 0 first: the coarsest lattice, then per finer lattice
// the cells between coarser ones along the lines of the coarser lattice, then those on its
// faces, then the centres between those. An axis whose own coarsest level is reached keeps
// its spacing of 1 on the finer lattices.
class PathStages {
 public:
  // levelAcross along columns and rows, levelDown along layers; the lattices are shifted by
  // the offsets (cells).
  PathStages(const RealizationGrid& grid, int columnOffset, int rowOffset, int layerOffset)
      : coarsest_(std::max(grid.levelAcross, grid.levelDown)) {
    axisLevels(columnLevel_, grid.columns, columnOffset, grid.levelAcross);
    axisLevels(rowLevel_, grid.rows, rowOffset, grid.levelAcross);
    axisLevels(layerLevel_, grid.layers, layerOffset, grid.levelDown);
    stageBase_.assign(static_cast<size_t>(coarsest_) + 1, 0);
    int next = 1;
    for (int level = coarsest_ - 1; level >= 0; --level) {
      stageBase_[level] = next;
      next += (level < grid.levelAcross ? 2 : 0) + (level < grid.levelDown ? 1 : 0);
    }
    count_ = next;
  }

  int count() const noexcept { return count_; }

  int stageOf(int layer, int row, int column) const noexcept {
    const int across = columnLevel_[column];
    const int along = rowLevel_[row];
    const int down = layerLevel_[layer];
    const int level = std::min({across, along, down});
    if (level == coarsest_) return 0;
    const int odd = (across == level) + (along == level) + (down == level);
    return stageBase_[level] + odd - 1;
  }

 private:
  // Per coordinate, the finest lattice level it is on: the trailing zero bits of the
  // shifted coordinate below the axis's own coarsest level, else the coarsest level of all.
  void axisLevels(std::vector<uint8_t>& levels, int side, int offset, int axisLevel) const {
    levels.resize(static_cast<size_t>(side));
    for (int x = 0; x < side; ++x) {
      const auto shifted = static_cast<uint32_t>(x + offset);
      const int zeros = shifted == 0 ? coarsest_ : std::countr_zero(shifted);
      levels[x] = static_cast<uint8_t>(zeros >= axisLevel ? coarsest_ : zeros);
    }
  }

  int coarsest_;
  int count_ = 1;
  std::vector<uint8_t> columnLevel_;
  std::vector<uint8_t> rowLevel_;
  std::vector<uint8_t> layerLevel_;
  std::vector<int> stageBase_;
};

}  // namespace

int coarsestLatticeLevel(double meanLengthInCells) {
  int level = 0;
  while (level < kCoarsestLevelLimit && static_cast<double>(2 << level) <= meanLengthInCells)
    ++level;
  return level;
}

std::vector<uint8_t> cellsBesideKnown(std::span<const uint8_t> known,
                                      std::span<const uint8_t> toDraw, int layers, int rows,
                                      int columns, int reach) {
  std::vector<uint8_t> beside;
  if (reach < 1 || std::none_of(known.begin(), known.end(), [](uint8_t c) { return c != 0; }))
    return beside;
  beside.assign(known.size(), 0);
  const size_t layerCells = static_cast<size_t>(rows) * columns;
  for (int layer = 0; layer < layers; ++layer)
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const size_t cell = layer * layerCells + static_cast<size_t>(row) * columns + column;
        if (!known[cell]) continue;
        for (int h = 1; h <= reach; ++h) {
          if (column + h < columns) beside[cell + h] = 1;
          if (column - h >= 0) beside[cell - h] = 1;
          if (row + h < rows) beside[cell + static_cast<size_t>(h) * columns] = 1;
          if (row - h >= 0) beside[cell - static_cast<size_t>(h) * columns] = 1;
          if (layer + h < layers) beside[cell + h * layerCells] = 1;
          if (layer - h >= 0) beside[cell - h * layerCells] = 1;
        }
      }
  for (size_t cell = 0; cell < beside.size(); ++cell) beside[cell] &= toDraw[cell];
  return beside;
}

bool drawRealization(const LagTransitionTables& tables, const RealizationGrid& grid, uint64_t seed,
                     uint64_t stream, DrawingControl& control, std::span<uint8_t> out) {
  RandomStream random(seed, stream);
  const int layers = grid.layers;
  const int rows = grid.rows;
  const int columns = grid.columns;
  const size_t layerCells = static_cast<size_t>(rows) * columns;
  const int K = tables.classCount();
  std::copy(grid.known.begin(), grid.known.end(), out.begin());

  // Each realization places the lattices anew, so that no cell of the grid is drawn at the
  // same stage in every realization.
  const int latticeColumn = static_cast<int>(random.below(uint64_t{1} << grid.levelAcross));
  const int latticeRow = static_cast<int>(random.below(uint64_t{1} << grid.levelAcross));
  const int latticeLayer =
      layers > 1 ? static_cast<int>(random.below(uint64_t{1} << grid.levelDown)) : 0;
  const PathStages stagesOf(grid, latticeColumn, latticeRow, latticeLayer);
  const bool besideFirst = !grid.besideKnown.empty();
  const int stages = stagesOf.count() + (besideFirst ? 1 : 0);
  const int tileLayerSide = layers > 1 ? kTileLayers : 1;
  const int tileColumns = (columns + kTileSide - 1) / kTileSide;
  const int tileRows = (rows + kTileSide - 1) / kTileSide;
  const int tileLayers = (layers + tileLayerSide - 1) / tileLayerSide;
  std::vector<uint32_t> tiles(static_cast<size_t>(tileColumns) * tileRows * tileLayers);
  std::vector<size_t> path;
  path.reserve(static_cast<size_t>(kTileSide) * kTileSide * tileLayerSide);

  const std::vector<float>& proportions = tables.proportions();
  std::vector<double> weights(static_cast<size_t>(K));
  uint8_t* cells = out.data();
  int64_t sinceReport = 0;
  ProportionServo servo(proportions, grid.known, grid.proportionCorrection);
  const std::vector<double>& servoFactors = servo.factors();

  auto apply = [&](const float* table, int neighbour) {
    const int l = neighbour - 1;
    for (int k = 0; k < K; ++k) weights[k] *= table[static_cast<size_t>(k) * K + l];
  };

  for (int stage = 0; stage < stages; ++stage)
    for (const uint32_t tile : randomOrder(tiles, random)) {
      // The stage's cells of the tile, in random order.
      path.clear();
      const auto tilesPerLayer = static_cast<uint32_t>(tileColumns) * tileRows;
      const int tileLayer = static_cast<int>(tile / tilesPerLayer);
      const uint32_t inLayer = tile % tilesPerLayer;
      const int firstLayer = tileLayer * tileLayerSide;
      const int firstRow = static_cast<int>(inLayer / tileColumns) * kTileSide;
      const int firstColumn = static_cast<int>(inLayer % tileColumns) * kTileSide;
      const int lastLayer = std::min(layers, firstLayer + tileLayerSide);
      const int lastRow = std::min(rows, firstRow + kTileSide);
      const int lastColumn = std::min(columns, firstColumn + kTileSide);
      for (int layer = firstLayer; layer < lastLayer; ++layer)
        for (int row = firstRow; row < lastRow; ++row)
          for (int column = firstColumn; column < lastColumn; ++column) {
            const size_t cell = layer * layerCells + static_cast<size_t>(row) * columns + column;
            if (!grid.toDraw[cell]) continue;
            const int cellStage = besideFirst && grid.besideKnown[cell]
                                      ? 0
                                      : stagesOf.stageOf(layer, row, column) + besideFirst;
            if (cellStage == stage) path.push_back(cell);
          }
      for (size_t i = path.size(); i > 1; --i) std::swap(path[i - 1], path[random.below(i)]);
      if (control.stop.load(std::memory_order_relaxed)) return false;
      for (const size_t cell : path) {
        const int layer = static_cast<int>(cell / layerCells);
        const size_t inLayerCell = cell - static_cast<size_t>(layer) * layerCells;
        const int row = static_cast<int>(inLayerCell / static_cast<size_t>(columns));
        const int column = static_cast<int>(inLayerCell - static_cast<size_t>(row) * columns);
        for (int k = 0; k < K; ++k) weights[k] = proportions[k];
        for (int d = 0; d < kStepDirectionCount; ++d) {
          const CellStep step = kCellSteps[d];
          int end = tables.reach(d);
          if (end == 0) continue;
          if (step.columns > 0) end = std::min(end, columns - 1 - column);
          if (step.columns < 0) end = std::min(end, column);
          if (step.rows > 0) end = std::min(end, rows - 1 - row);
          if (step.rows < 0) end = std::min(end, row);
          if (step.layers > 0) end = std::min(end, layers - 1 - layer);
          if (step.layers < 0) end = std::min(end, layer);
          const ptrdiff_t offset = static_cast<ptrdiff_t>(step.layers) *
                                       static_cast<ptrdiff_t>(layerCells) +
                                   static_cast<ptrdiff_t>(step.rows) * columns + step.columns;
          const uint8_t* probe = cells + cell;
          for (int h = 1; h <= end; ++h) {
            probe += offset;
            if (*probe) {
              // A conditioning cell weighs in untempered: it is known, not drawn.
              const bool conditioning = grid.known[static_cast<size_t>(probe - cells)] != 0;
              apply(conditioning ? tables.conditioningTable(d, h) : tables.table(d, h), *probe);
              break;
            }
          }
        }
        for (int k = 0; k < K; ++k) weights[k] *= servoFactors[k];
        double total = 0;
        for (int k = 0; k < K; ++k) total += weights[k];
        int drawn = 0;
        if (total > 0) {
          double target = random.uniform() * total;
          drawn = K - 1;
          for (int k = 0; k < K; ++k) {
            target -= weights[k];
            if (target < 0) {
              drawn = k;
              break;
            }
          }
          // A class of weight 0 is never drawn, also by rounding at the end of the list.
          while (weights[drawn] <= 0 && drawn > 0) --drawn;
        } else {
          // Known cells that contradict each other under the model: the proportions decide.
          double target = random.uniform();
          drawn = K - 1;
          for (int k = 0; k < K; ++k) {
            target -= proportions[k];
            if (target < 0) {
              drawn = k;
              break;
            }
          }
        }
        cells[cell] = static_cast<uint8_t>(drawn + 1);
        servo.add(drawn);
        if (++sinceReport == kCellsPerReport) {
          control.cellsDrawn.fetch_add(sinceReport, std::memory_order_relaxed);
          sinceReport = 0;
          if (control.stop.load(std::memory_order_relaxed)) return false;
        }
      }
    }
  control.cellsDrawn.fetch_add(sinceReport, std::memory_order_relaxed);
  return true;
}

}  // namespace vesculan
