#pragma once
// A uniform cell hash of points: the plane (or space) cut into square (cubic) cells of one
// side, the points grouped by cell. With the side at least reach / span, every pair of points
// closer than the reach lies in one cell or in two cells at most span cells apart on each
// axis; cells whose nearest corners lie farther apart than the reach are left out.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vesculan {

class PointCellIndex {
 public:
  // coordinates: dimensions (2 or 3) per point; side above 0. Cells are ordered by their
  // position (by x, then y, then z), the points of a cell in their given order.
  PointCellIndex(std::span<const double> coordinates, int32_t dimensions, double side,
                 int32_t span = 1);

  int32_t cellCount() const noexcept { return static_cast<int32_t>(cellStarts_.size()) - 1; }
  // The points of the cell: order()[cellBegin(c)] to order()[cellEnd(c) - 1].
  int64_t cellBegin(int32_t cell) const noexcept { return cellStarts_[static_cast<size_t>(cell)]; }
  int64_t cellEnd(int32_t cell) const noexcept {
    return cellStarts_[static_cast<size_t>(cell) + 1];
  }
  // The given indices of the points, cell by cell.
  std::span<const int64_t> order() const noexcept { return order_; }
  // The occupied cells within reach of the cell, itself included ((2 span + 1)^dimensions at
  // most), in a fixed order.
  std::vector<int32_t> neighbours(int32_t cell) const;

 private:
  using Key = std::array<int64_t, 3>;
  std::vector<Key> keys_;  // one per occupied cell, sorted
  std::vector<int64_t> cellStarts_;
  std::vector<int64_t> order_;
  int32_t dimensions_;
  int32_t span_;
};

}  // namespace vesculan
