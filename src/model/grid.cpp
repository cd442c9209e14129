#include "vesculan/grid.hpp"

#include <stdexcept>
#include <string>

namespace vesculan {

Grid Grid::fromCells(int columns, int rows, int classCount, std::span<const int32_t> cells) {
  if (columns < 1 || columns > kMaxGridSide || rows < 1 || rows > kMaxGridSide) {
    throw std::invalid_argument("grid sides must lie in 1.." + std::to_string(kMaxGridSide));
  }
  if (classCount < 1 || classCount > kMaxClassCount) {
    throw std::invalid_argument("the class count must lie in 1.." +
                                std::to_string(kMaxClassCount));
  }
  if (cells.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows)) {
    throw std::invalid_argument("the cells must number columns x rows");
  }
  Grid grid;
  grid.columns_ = columns;
  grid.rows_ = rows;
  grid.classCount_ = classCount;
  grid.cells_.assign(cells.begin(), cells.end());
  for (const int32_t code : grid.cells_) {
    if (code < 0 && code != -9999) {
      throw std::invalid_argument("negative code " + std::to_string(code));
    }
    if (holdsData(code)) ++grid.validCellCount_;
  }
  return grid;
}

int32_t Grid::code(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) {
    throw std::invalid_argument("cell outside the grid");
  }
  return cells_[static_cast<size_t>(row - 1) * static_cast<size_t>(columns_) +
                static_cast<size_t>(column - 1)];
}

}  // namespace vesculan
