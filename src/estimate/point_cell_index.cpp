/*
 * Gives each point an integer cell key measured from the smallest coordinate on each axis, sorts
 * the point indices by key, and records a key and a start wherever the key changes along that
 * order. The sorted keys then let neighbours find occupied cells by binary search, so empty cells
 * take no storage.
 */
#include "estimate/point_cell_index.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vesculan {
namespace {

// Cell positions are kept within this bound; beyond it cells merge, which keeps every close
// pair in one cell or two neighbouring ones.
constexpr double kLargestPosition = 0x1p60;

// With origin 2 and side 2, the coordinate 7.5 gives floor(2.75) = 2. Clamping precedes the cast
// because converting a double outside the int64_t range is undefined.
int64_t cellPosition(double coordinate, double origin, double side) noexcept {
  const double position = std::floor((coordinate - origin) / side);
  return static_cast<int64_t>(std::clamp(position, 0.0, kLargestPosition));
}

}  // namespace

PointCellIndex::PointCellIndex(std::span<const double> coordinates, int32_t dimensions,
                               double side, int32_t span)
    : dimensions_(dimensions), span_(span) {
  const size_t dims = static_cast<size_t>(dimensions);
  const size_t count = coordinates.size() / dims;
  std::array<double, 3> origin{0, 0, 0};
  for (size_t axis = 0; axis < dims && count > 0; ++axis) {
    origin[axis] = coordinates[axis];
    for (size_t point = 1; point < count; ++point) {
      origin[axis] = std::min(origin[axis], coordinates[point * dims + axis]);
    }
  }
  // In 2-D the third position stays 0, which is why neighbours then searches no z offsets.
  std::vector<Key> pointKeys(count, Key{0, 0, 0});
  for (size_t point = 0; point < count; ++point) {
    for (size_t axis = 0; axis < dims; ++axis) {
      pointKeys[point][axis] = cellPosition(coordinates[point * dims + axis], origin[axis], side);
    }
  }
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), int64_t{0});
  std::stable_sort(order_.begin(), order_.end(), [&](int64_t a, int64_t b) {
    return pointKeys[static_cast<size_t>(a)] < pointKeys[static_cast<size_t>(b)];
  });
  for (size_t at = 0; at < count; ++at) {
    const Key& key = pointKeys[static_cast<size_t>(order_[at])];
    if (keys_.empty() || keys_.back() != key) {
      keys_.push_back(key);
      cellStarts_.push_back(static_cast<int64_t>(at));
    }
  }
  // The closing entry gives the last cell its end; without points it is the sole entry and
  // cellCount is 0.
  cellStarts_.push_back(static_cast<int64_t>(count));
}

std::vector<int32_t> PointCellIndex::neighbours(int32_t cell) const {
  std::vector<int32_t> found;
  const Key& centre = keys_[static_cast<size_t>(cell)];
  const int64_t span = span_;
  const int64_t zSpan = dimensions_ == 3 ? span : 0;
  // The gap between two cells d apart on an axis is |d| - 1 sides (none for d = 0 or 1).
  const auto gap = [](int64_t d) { return d == 0 ? 0 : (d < 0 ? -d : d) - 1; };
  for (int64_t da = -span; da <= span; ++da) {
    for (int64_t db = -span; db <= span; ++db) {
      for (int64_t dc = -zSpan; dc <= zSpan; ++dc) {
        // With span 4, the offset (4, 4, 0) has gaps of 3 and 3, and 9 + 9 > 16 drops it; (4, 3,
        // 0) gives 9 + 4 = 13 and stays.
        if (gap(da) * gap(da) + gap(db) * gap(db) + gap(dc) * gap(dc) > span * span) continue;
        const Key key{centre[0] + da, centre[1] + db, centre[2] + dc};
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (at != keys_.end() && *at == key) {
          found.push_back(static_cast<int32_t>(at - keys_.begin()));
        }
      }
    }
  }
  return found;
}

}  // namespace vesculan
