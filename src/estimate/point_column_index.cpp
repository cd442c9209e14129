/*
 * Keys each point by its position on every axis but the last, sorts by key and then by the last
 * coordinate, and marks where each occupied column starts in that order. Pair counting can then
 * split the order at arbitrary places: columnAt tells which column a place belongs to, and
 * laterNeighbours names the columns to meet from there. Looking only forward is what keeps a pair
 * from being met from both of its columns.
 */
#include "estimate/point_column_index.hpp"

#include <algorithm>
#include <cmath>

namespace vesculan {
namespace {

// Column positions are kept within this bound; beyond it columns merge, which keeps every
// close pair in one column or two neighbouring ones.
constexpr double kLargestPosition = 0x1p60;

int64_t columnPosition(double coordinate, double origin, double side) noexcept {
  const double position = std::floor((coordinate - origin) / side);
  return static_cast<int64_t>(std::clamp(position, 0.0, kLargestPosition));
}

struct PlacedPoint {
  std::array<int64_t, 2> key;
  double run;
  int64_t index;
};

// Comparing the index last makes the order total, so the unstable std::sort has just one possible
// result and both branches of sortPlaced agree.
bool placedBefore(const PlacedPoint& a, const PlacedPoint& b) noexcept {
  if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
  if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
  if (a.run != b.run) return a.run < b.run;
  return a.index < b.index;
}

// Enough within one column, where the keys are equal.
bool runBefore(const PlacedPoint& a, const PlacedPoint& b) noexcept {
  if (a.run != b.run) return a.run < b.run;
  return a.index < b.index;
}

// The placed points in placedBefore's order. When the columns' positions span few more
// places than there are points (as for points spread over an area), the points are first
// dealt into their columns in a count of each position, then each column sorted by its run.
void sortPlaced(std::vector<PlacedPoint>& placed) {
  const int64_t count = static_cast<int64_t>(placed.size());
  // Bounds the counting table in proportion to the points: 100 points allow 464 places, so 20 by
  // 23 positions are dealt, while 20 by 24 are sorted by comparison.
  const int64_t largestPlaces = 4 * count + 64;
  std::array<int64_t, 2> extent{1, 1};
  for (const PlacedPoint& point : placed) {
    for (size_t axis = 0; axis < 2; ++axis) {
      extent[axis] = std::max(extent[axis], point.key[axis] + 1);
    }
  }
  // Dividing avoids the product of the extents, which could overflow for positions near the bound;
  // past this test the product is at most largestPlaces.
  if (extent[0] > largestPlaces / extent[1]) {
    std::sort(placed.begin(), placed.end(), placedBefore);
    return;
  }
  const auto place = [&](const PlacedPoint& point) {
    // x is the major position, so rising places follow the key order of placedBefore.
    return static_cast<size_t>(point.key[0] * extent[1] + point.key[1]);
  };
  std::vector<int64_t> starts(static_cast<size_t>(extent[0] * extent[1]) + 1, 0);
  // Counts go one slot up so that the running sum leaves each place's first slot in starts: counts
  // 2, 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  for (const PlacedPoint& point : placed) ++starts[place(point) + 1];
  for (size_t at = 1; at < starts.size(); ++at) starts[at] += starts[at - 1];
  std::vector<PlacedPoint> dealt(placed.size());
  // Dealing advances this copy, because starts is still needed to delimit the columns for sorting.
  std::vector<int64_t> next(starts.begin(), starts.end() - 1);
  for (const PlacedPoint& point : placed) dealt[static_cast<size_t>(next[place(point)]++)] = point;
  for (size_t column = 0; column + 1 < starts.size(); ++column) {
    std::sort(dealt.begin() + starts[column], dealt.begin() + starts[column + 1], runBefore);
  }
  placed = std::move(dealt);
}

}  // namespace

PointColumnIndex::PointColumnIndex(std::span<const double> coordinates, int32_t dimensions,
                                   double side, int32_t span)
    : dimensions_(dimensions), span_(span) {
  const size_t dims = static_cast<size_t>(dimensions);
  const size_t keyAxes = dims - 1;
  const size_t count = coordinates.size() / dims;
  std::array<double, 2> origin{0, 0};
  for (size_t axis = 0; axis < keyAxes && count > 0; ++axis) {
    origin[axis] = coordinates[axis];
    for (size_t point = 1; point < count; ++point) {
      origin[axis] = std::min(origin[axis], coordinates[point * dims + axis]);
    }
  }
  std::vector<PlacedPoint> placed(count);
  for (size_t point = 0; point < count; ++point) {
    PlacedPoint& at = placed[point];
    at.key = {0, 0};
    for (size_t axis = 0; axis < keyAxes; ++axis) {
      at.key[axis] = columnPosition(coordinates[point * dims + axis], origin[axis], side);
    }
    at.run = coordinates[point * dims + keyAxes];
    at.index = static_cast<int64_t>(point);
  }
  sortPlaced(placed);
  order_.resize(count);
  for (size_t at = 0; at < count; ++at) {
    order_[at] = placed[at].index;
    if (keys_.empty() || keys_.back() != placed[at].key) {
      keys_.push_back(placed[at].key);
      columnStarts_.push_back(static_cast<int64_t>(at));
    }
  }
  columnStarts_.push_back(static_cast<int64_t>(count));
}

// Takes the last column starting at or before the place: with starts 0, 3, 7, place 3 finds 7 as
// the first later start and gives column 1. The place must be at least 0 and below the number of
// points, otherwise the result is no column.
int32_t PointColumnIndex::columnAt(int64_t place) const noexcept {
  const auto after = std::upper_bound(columnStarts_.begin(), columnStarts_.end(), place);
  return static_cast<int32_t>(after - columnStarts_.begin()) - 1;
}

std::vector<int32_t> PointColumnIndex::laterNeighbours(int32_t column) const {
  std::vector<int32_t> found{column};
  const Key& centre = keys_[static_cast<size_t>(column)];
  const int64_t span = span_;
  const int64_t ySpan = dimensions_ == 3 ? span : 0;
  // The gap between two columns d apart on an axis is |d| - 1 sides (none for d = 0 or 1).
  const auto gap = [](int64_t d) { return d == 0 ? 0 : (d < 0 ? -d : d) - 1; };
  for (int64_t dx = 0; dx <= span; ++dx) {
    // At dx 0 only positive dy are tried, as the negative ones are earlier columns; in 2-D that
    // leaves nothing at dx 0. In 3-D with span 2 this visits 2 + 5 + 5 = 12 positions, half of the
    // 24 around the centre.
    for (int64_t dy = dx == 0 ? 1 : -ySpan; dy <= ySpan; ++dy) {
      if (gap(dx) * gap(dx) + gap(dy) * gap(dy) > span * span) continue;
      const Key key{centre[0] + dx, centre[1] + dy};
      const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
      if (at != keys_.end() && *at == key) {
        found.push_back(static_cast<int32_t>(at - keys_.begin()));
      }
    }
  }
  return found;
}

}  // namespace vesculan
