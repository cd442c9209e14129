#pragma once
// Experimental transiograms of a grid: for every direction, lag and ordered class pair
// (i, j), the pairs of valid cells whose first cell is of class i and whose offset falls into
// the lag and direction, and the share of those whose second cell is of class j.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "vesculan/grid.hpp"

namespace vesculan {

// The lag widths a count takes, in cell widths.
inline constexpr int kSmallestLagWidth = 1;
inline constexpr int kLargestLagWidth = 100;

// How a direction selects the offsets of pairs.
enum class DirectionKind {
  // 2-D input: the azimuths [azimuth - tolerance, azimuth + tolerance), in degrees clockwise
  // from north (the first row of the grid), modulo 360. A tolerance of 180 is the whole
  // circle (in 3-D input: every offset): the omnidirectional transiograms.
  sector,
  // 3-D input: the offsets (east, north, up) within tolerance degrees of the unit vector
  // (sin az cos dip, cos az cos dip, -sin dip); dip runs from -90 (straight up) to 90
  // (straight down, to deeper layers and lower z). The edge is in (1e-9 degrees of slack).
  cone,
  // 3-D input: the cone of azimuth 0 and dip 90, named: p_ij(h) is the chance of class j at
  // depth h below class i.
  vertical,
  // 3-D input: the offsets whose elevation angle (asin of |up| / distance) is at most
  // tolerance degrees, upward and downward: the omnidirectional transiograms of the
  // horizontal plane.
  horizontal,
};

struct Direction {
  double azimuth = 0;
  double tolerance = 180;
  double dip = 0;  // cones only
  DirectionKind kind = DirectionKind::sector;
};

// The 3-D directions: a cone, the vertical cone (0, 90) and the horizontal plane.
Direction coneDirection(double azimuth, double dip, double tolerance);
Direction verticalDirection(double tolerance);
Direction horizontalDirection(double tolerance);

// The unit of a result's distances, lag width and lag centres: grid cells (grids of square
// or cubic cells), or the map units of the coordinates or of the cell spacing (point sets,
// grids whose spacing differs between axes).
enum class DistanceUnit { cells, mapUnits };

struct EstimateOptions {
  int width = 1;                               // the lag width in cell widths, 1..100
  std::optional<int> maxLag;                   // report lags 1..maxLag; default: consoleLagCount
  std::vector<Direction> directions;           // empty: one omnidirectional direction
  int threads = 0;                             // 0: every core the process may use
  std::size_t memoryBudgetBytes = 0;           // 0: the default budget
  std::function<bool(double doneShare)> progress;  // on the calling thread, at least 4 times a second while
                                                   // counting; returning false cancels: Error 6607
};

// The counts a Transiograms is made of, as plain arrays (to rebuild results counted
// elsewhere, such as tiles of a map counted apart).
struct TransiogramCounts {
  int classCount = 0;
  int lagCount = 0;
  int width = 0;
  std::vector<Direction> directions;  // at least one
  std::vector<int64_t> pairs;         // [direction][from - 1][to - 1][lag - 1]
  std::vector<double> distanceSums;   // [direction][lag - 1]: the distances of its pairs, summed
  std::vector<int64_t> lagPairs;      // [direction][lag - 1]: its pairs of every class pair
  std::vector<int64_t> classCells;    // [class - 1]
  int64_t validCells = 0;             // cells with data, codes above the classes included
  int mapLagCount = 0;                // every lag of the counted map (consoleLagCount); 0: unknown
  // Above 0: the lag width as a real number (point sets, spacings in map units); width is
  // then its whole value when it is whole, else 0. 0: the width is width.
  double realWidth = 0;
  DistanceUnit distanceUnit = DistanceUnit::cells;
};

class Transiograms {
 public:
  // Throws Error when the arrays do not have the sizes the counts give.
  static Transiograms fromCounts(TransiogramCounts counts);

  // Adds the counts of other, a result of the same classes, width, lags and directions (of
  // another part of the same map, say); refuses any other with Error 6612. Probabilities,
  // proportions and mean distances follow from the added counts.
  Transiograms& operator+=(const Transiograms& other);

  int classCount() const noexcept { return classCount_; }
  int lagCount() const noexcept { return lagCount_; }
  // The lag width when it is a whole number, else 0 (see lagWidth).
  int width() const noexcept { return width_; }
  // The lag width in the distance unit, whole or not.
  double lagWidth() const noexcept { return lagWidth_; }
  DistanceUnit distanceUnit() const noexcept { return distanceUnit_; }
  int directionCount() const noexcept { return static_cast<int>(directions_.size()); }
  // Directions are numbered from 0, in the order given.
  Direction direction(int direction) const;
  // As the result files print it: lag * width - width / 2 in integers.
  int lagCentre(int lag) const;
  // The centre in the distance unit: lagCentre for a whole width, else (lag - 0.5) width.
  double lagCentreDistance(int lag) const;
  // The mean distance of the lag's pairs in the distance unit; NaN without pairs.
  double meanDistance(int lag, int direction = 0) const;
  // The cells of class k over the valid cells.
  double proportion(int classCode) const;
  int64_t classCells(int classCode) const;
  int64_t validCells() const noexcept { return validCells_; }
  // Every lag the counted map holds at this width (consoleLagCount of its grid); 0 when not
  // known (a tile's result, counts given without it, the sum of results of other maps).
  int mapLagCount() const noexcept { return mapLagCount_; }
  int64_t pairs(int from, int to, int lag, int direction = 0) const;
  // The row total: pairs(from, to, lag, direction) summed over to = 1..classCount.
  int64_t fromPairs(int from, int lag, int direction = 0) const;
  // pairs / fromPairs; empty where fromPairs is 0.
  std::optional<double> probability(int from, int to, int lag, int direction = 0) const;

  // The counts behind the results, laid out [direction][from - 1][to - 1][lag - 1],
  // [direction][lag - 1] and [class - 1].
  std::span<const int64_t> pairCounts() const noexcept { return pairs_; }
  std::span<const double> distanceSums() const noexcept { return distanceSums_; }
  std::span<const int64_t> lagPairCounts() const noexcept { return lagPairs_; }
  std::span<const int64_t> classCellCounts() const noexcept { return classCells_; }

 private:
  friend class TransiogramsBuilder;
  Transiograms() = default;
  size_t pairIndex(int from, int to, int lag, int direction) const;
  size_t lagIndex(int lag, int direction) const;

  int classCount_ = 0;
  int lagCount_ = 0;
  int width_ = 0;
  double lagWidth_ = 0;
  DistanceUnit distanceUnit_ = DistanceUnit::cells;
  std::vector<Direction> directions_;
  std::vector<int64_t> pairs_;
  std::vector<int64_t> fromPairs_;
  std::vector<double> distanceSums_;  // pair distances summed per direction and lag
  std::vector<int64_t> lagPairs_;     // pairs per direction and lag, all class pairs
  std::vector<int64_t> classCells_;
  int64_t validCells_ = 0;
  int mapLagCount_ = 0;
};

// The lags reported by default by the command vesculan, Python and vesculan.dask: the largest
// lag whose centre (lag * width - width / 2) lies at most half the distance between the first
// and the last cell centre along the grid's shorter side (along its longer side for a grid of
// one row or one column), and at least 1. Beyond it a lag's pairs can only come from the
// map's edges. Throws Error for a width outside 1..100 or a side below 1.
int defaultMaxLag(const Grid& grid, int width);
int defaultMaxLag(int columns, int rows, int width);

// Every lag the grid holds, the console program's lag count and what estimate counts without
// maxLag: the distance between the centres of the first and the last cell over the width,
// rounded to the nearest integer. Throws Error as defaultMaxLag does.
int consoleLagCount(const Grid& grid, int width);
int consoleLagCount(int columns, int rows, int width);

// The lag, at this width, of the farthest pair of valid cells the grid can hold: that of the
// diagonal of the valid cells' bounding box (at least 1; 0 for a grid without a valid cell).
// Lags beyond it hold no pair. Known before counting, from one pass over the cells. Throws
// Error for a width outside 1..100.
int farthestPairLag(const Grid& grid, int width);

// Throws Error: a width outside 1..100, a maxLag below 1, a direction out of range, a grid
// without a valid cell, a job beyond the memory budget (6608), a cancelled count (6607).
Transiograms estimate(const Grid& grid, const EstimateOptions& options);

// Maps too large for one count are counted tile by tile: each tile is counted in a block of
// the map that holds the tile at its top left and reaches tileHalo(width, maxLag) rows
// beyond it to the south and as many columns to the east (fewer where the map ends). The
// tiles' results, added with +=, are the whole map's, count for count; the distance sums
// agree to rounding (a tile's are a signed sum of four counts of its block, each exact and
// the same for any thread count, summed in one order).

// The largest row or column offset of a pair in lags 1..maxLag of the width, in cells.
// Throws Error for a width outside 1..100 or a maxLag below 1.
int tileHalo(int width, int maxLag);

// The counts of the tile at the top left of block, tileColumns x tileRows cells: the pairs
// whose bounding box has its north-west corner in the tile, and the tile's class cells and
// valid cells. options.maxLag must be given (the lags cannot follow from a block). A block
// or tile without data counts nothing. Throws Error as estimate does, and for a tile that
// does not fit the block.
Transiograms estimateTile(const Grid& block, int tileColumns, int tileRows,
                          const EstimateOptions& options);

}  // namespace vesculan
