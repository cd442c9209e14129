#pragma once
// Points grouped into columns: the plane cut into strips of one side across x (2-D points),
// space into square columns over x and y (3-D points), each column's points sorted along the
// remaining axis, its run (y in 2-D, z in 3-D).
//
// With the side at least reach / span, every pair of points closer than the reach lies in one
// column or in two columns at most span columns apart on each axis; columns whose nearest
// edges lie farther apart than the reach are left out. Along the run the two points are at
// most the reach apart, so the partners of a point within one column are one stretch of its
// sorted points.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vesculan {

class PointColumnIndex {
 public:
  // coordinates: dimensions (2 or 3) per point; side above 0, span 1 or more. Columns are
  // ordered by their position (by x, then y), the points of a column by their run coordinate,
  // points of equal run coordinate in their given order.
  PointColumnIndex(std::span<const double> coordinates, int32_t dimensions, double side,
                   int32_t span);

  int32_t columnCount() const noexcept {
    return static_cast<int32_t>(columnStarts_.size()) - 1;
  }
  // The points of column c are order()[columnBegin(c)] to order()[columnEnd(c) - 1].
  int64_t columnBegin(int32_t column) const noexcept {
    return columnStarts_[static_cast<size_t>(column)];
  }
  int64_t columnEnd(int32_t column) const noexcept {
    return columnStarts_[static_cast<size_t>(column) + 1];
  }
  // The column holding the point at this place of order().
  int32_t columnAt(int64_t place) const noexcept;
  // The given indices of the points, column by column.
  std::span<const int64_t> order() const noexcept { return order_; }
  // The occupied columns within reach of the column that come after it, itself first and the
  // others in their order: with them, each unordered pair of nearby points is met once.
  std::vector<int32_t> laterNeighbours(int32_t column) const;

 private:
  using Key = std::array<int64_t, 2>;  // positions on x and (3-D) y
  std::vector<Key> keys_;              // one per occupied column, sorted
  std::vector<int64_t> columnStarts_;
  std::vector<int64_t> order_;
  int32_t dimensions_;
  int32_t span_;
};

}  // namespace vesculan
