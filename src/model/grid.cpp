/*
 * Builds a grid from a flat vector of codes, row after row, and reads single cells by column and
 * row counted from 1. Both public makers run the same check and then go through
 * GridBuilder::adopt, which sets the fields; they differ in whether the cells are copied or taken
 * over. The cells with data are counted once, at that point, and the count is stored with the
 * grid.
 */
#include <string>
#include <utility>

#include "model/failure_report.hpp"
#include "model/grid_builder.hpp"
#include "vesculan/grid.hpp"

namespace vesculan {
namespace {

int64_t countValidCells(const std::vector<int32_t>& cells) noexcept {
  int64_t count = 0;
  for (const int32_t code : cells) count += holdsData(code) ? 1 : 0;
  return count;
}

[[noreturn]] void refuseGrid(std::string detail) {
  throw makeError(Failure::gridOutOfRange, std::move(detail));
}

// Refuses sides, a class count or codes a grid cannot have.
void checkCells(int columns, int rows, int classCount, std::span<const int32_t> cells) {
  if (columns < 1 || columns > kLargestGridSide || rows < 1 || rows > kLargestGridSide) {
    refuseGrid("a grid of " + std::to_string(columns) + " x " + std::to_string(rows) +
               " cells: columns and rows must each be 1 to " + std::to_string(kLargestGridSide));
  }
  if (classCount < 1 || classCount > kLargestClassCount) {
    refuseGrid("a class count of " + std::to_string(classCount) + ": it must be 1 to " +
               std::to_string(kLargestClassCount));
  }
  // Both sides are known to be positive here; a negative one would turn into a huge number in
  // these casts.
  const size_t expected = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  if (cells.size() != expected) {
    refuseGrid(std::to_string(cells.size()) + " cells given for a grid of " +
               std::to_string(columns) + " x " + std::to_string(rows) + " (" +
               std::to_string(expected) + ")");
  }
  for (size_t index = 0; index < cells.size(); ++index) {
    // A negative code is refused unless it marks no data, as -9999 does. With 4 columns, index 6
    // is reported as column 6 % 4 + 1 = 3, row 6 / 4 + 1 = 2.
    if (cells[index] < 0 && holdsData(cells[index])) {
      refuseGrid("the code " + std::to_string(cells[index]) + " at column " +
                 std::to_string(index % static_cast<size_t>(columns) + 1) + ", row " +
                 std::to_string(index / static_cast<size_t>(columns) + 1) +
                 ": codes are 1 and up, or 0 or -9999 for no data");
    }
  }
}

}  // namespace

Grid GridBuilder::adopt(int columns, int rows, int classCount, std::vector<int32_t>&& cells) {
  Grid grid;
  grid.columns_ = columns;
  grid.rows_ = rows;
  grid.classCount_ = classCount;
  // Counted before the move below, which leaves cells without its contents.
  grid.validCellCount_ = countValidCells(cells);
  grid.cells_ = std::move(cells);
  return grid;
}

Grid Grid::fromCells(int columns, int rows, int classCount, std::span<const int32_t> cells) {
  checkCells(columns, rows, classCount, cells);
  return GridBuilder::adopt(columns, rows, classCount,
                            std::vector<int32_t>(cells.begin(), cells.end()));
}

Grid Grid::adoptCells(int columns, int rows, int classCount, std::vector<int32_t>&& cells) {
  // A refusal throws before anything is moved, so the caller's vector is then unchanged.
  checkCells(columns, rows, classCount, cells);
  return GridBuilder::adopt(columns, rows, classCount, std::move(cells));
}

int32_t Grid::code(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) {
    throw makeError(Failure::argumentOutOfRange,
                    "no cell (" + std::to_string(column) + ", " + std::to_string(row) +
                        ") in a grid of " + std::to_string(columns_) + " x " +
                        std::to_string(rows_));
  }
  // In a grid of 4 columns, column 2 of row 3 is at index 2 * 4 + 1 = 9.
  return cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(columns_) +
                static_cast<size_t>(column - 1)];
}

}  // namespace vesculan
