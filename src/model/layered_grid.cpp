/*
 * Checks a flat vector of codes and makes a three-dimensional grid of it, with columns varying
 * fastest, then rows, then layers. fromCells copies its cells and hands the copy to adoptCells, so
 * both ways share one check and one place that fills the fields.
 */
#include <string>
#include <utility>

#include "model/failure_report.hpp"
#include "vesculan/layered_grid.hpp"

namespace vesculan {
namespace {

[[noreturn]] void refuseGrid(std::string detail) {
  throw makeError(Failure::gridOutOfRange, std::move(detail));
}

void checkCells(int layers, int rows, int columns, int classCount,
                std::span<const int32_t> cells) {
  for (const int side : {layers, rows, columns}) {
    if (side < 1 || side > kLargestGridSide) {
      refuseGrid("a grid of " + std::to_string(layers) + " x " + std::to_string(rows) + " x " +
                 std::to_string(columns) + " cells: layers, rows and columns must each be 1 to " +
                 std::to_string(kLargestGridSide));
    }
  }
  if (classCount < 1 || classCount > kLargestClassCount) {
    refuseGrid("a class count of " + std::to_string(classCount) + ": it must be 1 to " +
               std::to_string(kLargestClassCount));
  }
  // Each side is widened before the multiplication, because a product of three sides soon passes
  // 32 bits: 2000 * 2000 * 2000 is 8,000,000,000.
  const size_t expected =
      static_cast<size_t>(layers) * static_cast<size_t>(rows) * static_cast<size_t>(columns);
  if (cells.size() != expected) {
    refuseGrid(std::to_string(cells.size()) + " cells given for a grid of " +
               std::to_string(expected));
  }
  for (size_t index = 0; index < cells.size(); ++index) {
    if (cells[index] < 0 && holdsData(cells[index])) {
      // The flat index is split back into its place for the message. With 3 rows of 4 columns,
      // index 17 gives column 17 % 4 = 1, row 17 / 4 % 3 = 1 and layer 17 / 12 = 1, reported as 2,
      // 2 and 2.
      const size_t column = index % static_cast<size_t>(columns);
      const size_t row = index / static_cast<size_t>(columns) % static_cast<size_t>(rows);
      const size_t layer = index / (static_cast<size_t>(columns) * static_cast<size_t>(rows));
      refuseGrid("the code " + std::to_string(cells[index]) + " at layer " +
                 std::to_string(layer + 1) + ", row " + std::to_string(row + 1) + ", column " +
                 std::to_string(column + 1) + ": codes are 1 and up, or 0 or -9999 for no data");
    }
  }
}

}  // namespace

LayeredGrid LayeredGrid::fromCells(int layers, int rows, int columns, int classCount,
                                   std::span<const int32_t> cells) {
  return adoptCells(layers, rows, columns, classCount,
                    std::vector<int32_t>(cells.begin(), cells.end()));
}

LayeredGrid LayeredGrid::adoptCells(int layers, int rows, int columns, int classCount,
                                    std::vector<int32_t>&& cells) {
  // Runs before the move, so a refused vector keeps its cells.
  checkCells(layers, rows, columns, classCount, cells);
  LayeredGrid grid;
  grid.layers_ = layers;
  grid.rows_ = rows;
  grid.columns_ = columns;
  grid.classCount_ = classCount;
  // The sum builds on the new grid's own field, which must start at 0, and has to be finished
  // before cells is moved away.
  for (const int32_t code : cells) grid.validCellCount_ += holdsData(code) ? 1 : 0;
  grid.cells_ = std::move(cells);
  return grid;
}

}  // namespace vesculan
