/*
 * Checks the counting of pairs of scattered points against a slow loop over all ordered pairs
 * written here from the definition, and against the plain counter. Seeded points go through
 * estimatePoints or, with codes outside the classes already dropped, straight into a
 * PointCountJob; both results end up as PairCountArrays for one shared comparison. Further tests
 * pin the distances reported for lags, the treatment of codes that belong to no class, and the
 * inputs that must be refused.
 */
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "estimate/direction_sectors.hpp"
#include "estimate/pair_count_test_support.hpp"
#include "estimate/point_pair_counter.hpp"
#include "vesculan/error.hpp"
#include "vesculan/points.hpp"

namespace vesculan {
namespace {

// Coordinates lie point after point, so axis a of point p is at p * dimensions + a; holes stays
// empty when a case asks for none.
struct RandomPoints {
  int dimensions = 2;
  std::vector<double> coordinates;
  std::vector<int32_t> codes;
  std::vector<int64_t> holes;
  PointSet view() const { return {dimensions, coordinates, codes, holes}; }
};

// Points uniform in a box of the given side; with a step, coordinates are whole multiples of
// it, so that points coincide and offsets fall on lattice angles. Codes up to classCount + 1,
// a tenth of them no data.
RandomPoints makePoints(uint32_t seed, int dimensions, int count, double side, double step,
                        int classCount, int holeCount) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> position(0.0, side);
  std::uniform_int_distribution<int32_t> code(1, classCount + 1);
  // The bound is held at 0 because a holeCount of 0 would otherwise give the distribution an upper
  // limit below its lower one.
  std::uniform_int_distribution<int64_t> hole(0, std::max(0, holeCount - 1));
  RandomPoints points;
  points.dimensions = dimensions;
  for (int point = 0; point < count; ++point) {
    for (int axis = 0; axis < dimensions; ++axis) {
      double value = position(random);
      // With step 0.5 a value of 1.7 becomes 3 * 0.5 = 1.5. A side of 4 then leaves only 8 x 8
      // places for 200 points, so some must coincide.
      if (step > 0) value = std::floor(value / step) * step;
      points.coordinates.push_back(value);
    }
    int32_t value = code(random);
    // The order of the draws is part of the test data: adding or moving one changes all later
    // points of the same seed.
    if (random() % 10 == 0) value = random() % 2 == 0 ? 0 : -9999;
    points.codes.push_back(value);
    if (holeCount > 0) points.holes.push_back(hole(random));
  }
  return points;
}

// The rule written out once more, pair by pair, from its definition.
bool inDirection(const Direction& direction, int dimensions, double east, double north,
                 double up, double distance) {
  // A tolerance of 180 takes in all offsets, whatever the kind or the number of dimensions, so it
  // is settled before any angle is computed.
  if (direction.tolerance == 180) return true;
  const double toDegrees = 180.0 / std::numbers::pi;
  if (dimensions == 2) {
    // The sectors of grids, whose own tests hold them to their rule.
    const DirectionSectors sectors(std::span(&direction, 1));
    return sectors.containsEastNorth(0, east, north);
  }
  if (direction.kind == DirectionKind::horizontal) {
    // The angle between the offset and the horizontal plane, the same for up and down because of
    // the absolute value. The division needs a distance above zero, which the caller ensures.
    return std::asin(std::fabs(up) / distance) * toDegrees <= direction.tolerance + 1e-9;
  }
  const double az = direction.azimuth / toDegrees;
  const double dip = direction.dip / toDegrees;
  // The axis is the unit vector (sin az cos dip, cos az cos dip, -sin dip), so a positive dip
  // points downwards. For azimuth 90 and dip 45 it is about (0.71, 0, -0.71), and the offset (1,
  // 0, -1) lies on it at angle 0.
  const double dot = east * std::sin(az) * std::cos(dip) + north * std::cos(az) * std::cos(dip) -
                     up * std::sin(dip);
  // Rounding can carry the quotient just past 1 for an offset along the axis; acos would then give
  // NaN and the pair would be lost.
  const double cosine = std::max(-1.0, std::min(1.0, dot / distance));
  // The cone is one-sided: the reversed offset makes an angle of 180 degrees minus this one. The
  // 1e-9 degrees keep offsets that lie on the edge inside despite rounding.
  return std::acos(cosine) * toDegrees <= direction.tolerance + 1e-9;
}

PairCountArrays countedByDefinition(const RandomPoints& points,
                                    const PointEstimateOptions& options) {
  std::vector<Direction> directions = options.directions;
  // An empty list stands for one default Direction, so the arrays still have one direction entry
  // to compare.
  if (directions.empty()) directions.push_back(Direction{});
  PairCountArrays arrays;
  arrays.resize(options.classCount, options.maxLag, static_cast<int32_t>(directions.size()));
  const size_t dims = static_cast<size_t>(points.dimensions);
  const size_t count = points.codes.size();
  for (size_t a = 0; a < count; ++a) {
    // Both (a, b) and (b, a) are visited, with opposite offsets, so a pair may fall in a direction
    // one way round and not the other.
    for (size_t b = 0; b < count; ++b) {
      const int32_t from = points.codes[a];
      const int32_t to = points.codes[b];
      if (a == b || from < 1 || from > options.classCount || to < 1 || to > options.classCount) {
        continue;
      }
      // The holes are read only for within and between, since they may be empty when all pairs
      // count.
      if (options.holePairs == HolePairs::within && points.holes[a] != points.holes[b]) continue;
      if (options.holePairs == HolePairs::between && points.holes[a] == points.holes[b]) continue;
      // The third component stays 0 for points in the plane, so one distance formula serves both
      // dimensions.
      double offset[3] = {0, 0, 0};
      for (size_t axis = 0; axis < dims; ++axis) {
        offset[axis] = points.coordinates[b * dims + axis] - points.coordinates[a * dims + axis];
      }
      const double distance =
          std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
      // Points at the same place form no pair and have no direction. Their lag would be floor(0 +
      // 0.99) = 0, below the first lag, in any case.
      if (distance == 0) continue;
      // Lag L takes distances from about L - 0.99 up to L + 0.01 widths. At width 1.5 a distance
      // of 1.5 gives floor(1.99) = 1, and 1.6 gives floor(2.06) = 2.
      const int lag = static_cast<int>(std::floor(distance / options.width + 0.99f));
      if (lag < 1 || lag > options.maxLag) continue;
      // Directions may overlap, so the loop does not stop at the first match: a pair counts once
      // in each direction that contains it.
      for (int32_t d = 0; d < arrays.directionCount; ++d) {
        if (!inDirection(directions[static_cast<size_t>(d)], points.dimensions, offset[0],
                         offset[1], offset[2], distance)) {
          continue;
        }
        ++arrays.pairCount(d, from, to, lag);
        ++arrays.lagPairs[arrays.lagIndex(d, lag)];
        arrays.distanceSums[arrays.lagIndex(d, lag)] += distance;
      }
    }
  }
  return arrays;
}

// Brings a result into the form of the loop above; resize sets the class, lag and direction counts
// that expectSameCounts compares first.
PairCountArrays arraysOf(const Transiograms& result) {
  PairCountArrays arrays;
  arrays.resize(result.classCount(), result.lagCount(), result.directionCount());
  arrays.pairs.assign(result.pairCounts().begin(), result.pairCounts().end());
  arrays.distanceSums.assign(result.distanceSums().begin(), result.distanceSums().end());
  arrays.lagPairs.assign(result.lagPairCounts().begin(), result.lagPairCounts().end());
  return arrays;
}

// One row of the table below, filled by position, so the order of the fields matters. A step of 0
// leaves coordinates unrounded and a holeCount of 0 makes no holes.
struct PointCase {
  std::string name;
  int dimensions, count;
  double side, step;
  int classCount, holeCount;
  double width;
  int maxLag;
  std::vector<Direction> directions;
  HolePairs holePairs;
};

std::vector<PointCase> pointCases() {
  // The sectors at 45 and 90 overlap between 45 and 67.5 degrees. On a lattice the offset (1, 1),
  // at 45 degrees, lies exactly on the edge of the second, so rounding there would show up as a
  // wrong count.
  const std::vector<Direction> sectors{{0, 22.5}, {45, 22.5}, {90, 45}, {300, 30}};
  const std::vector<Direction> cones{coneDirection(0, 0, 22.5), coneDirection(90, 45, 45),
                                     coneDirection(30, -60, 20), verticalDirection(22.5),
                                     horizontalDirection(10), verticalDirection(45),
                                     Direction{}};
  return {
      {"2-D uniform", 2, 300, 20.0, 0, 4, 0, 1.0, 8, {}, HolePairs::all},
      {"2-D sectors", 2, 300, 20.0, 0, 3, 0, 1.5, 6, sectors, HolePairs::all},
      {"2-D lattice sectors", 2, 250, 12.0, 1.0, 3, 0, 1.0, 9, sectors, HolePairs::all},
      {"2-D coinciding", 2, 200, 4.0, 0.5, 2, 0, 0.5, 6, {}, HolePairs::all},
      {"2-D wide width", 2, 150, 1000.0, 0, 5, 0, 37.25, 12, sectors, HolePairs::all},
      {"3-D cones", 3, 300, 10.0, 0, 3, 0, 1.0, 7, cones, HolePairs::all},
      {"3-D lattice cones", 3, 300, 6.0, 1.0, 3, 0, 1.0, 6, cones, HolePairs::all},
      {"3-D holes within", 3, 300, 10.0, 0.5, 3, 12, 0.5, 10, cones, HolePairs::within},
      {"3-D holes between", 3, 300, 10.0, 0, 3, 12, 1.0, 8, cones, HolePairs::between},
      {"3-D holes all", 3, 200, 10.0, 0, 2, 5, 1.0, 8, cones, HolePairs::all},
      {"one point", 3, 1, 10.0, 0, 2, 0, 1.0, 3, cones, HolePairs::all},
      {"one class", 2, 200, 10.0, 0, 1, 0, 1.0, 5, sectors, HolePairs::all},
      {"tiny width", 2, 200, 0.01, 0, 2, 0, 0.001, 11, {}, HolePairs::all},
      // Dense: a point's partners along a column outnumber the points sifted at once.
      {"2-D dense columns", 2, 400, 0.8, 0, 3, 0, 0.5, 8, sectors, HolePairs::all},
      {"3-D dense columns", 3, 400, 1.5, 0, 2, 0, 0.4, 8, cones, HolePairs::all},
  };
}

TEST(PointEstimation, MatchesThePairwiseDefinitionForAnyThreadCount) {
  uint32_t seed = 20261219;
  for (const PointCase& c : pointCases()) {
    // The seed grows with each case, so a case inserted in the middle changes the points of those
    // after it.
    const RandomPoints points =
        makePoints(++seed, c.dimensions, c.count, c.side, c.step, c.classCount, c.holeCount);
    PointEstimateOptions options;
    options.width = c.width;
    options.maxLag = c.maxLag;
    options.directions = c.directions;
    options.classCount = c.classCount;
    options.holePairs = c.holePairs;
    const PairCountArrays expected = countedByDefinition(points, options);
    options.threads = 1;
    const Transiograms single = estimatePoints(points.view(), options);
    testing::expectSameCounts(arraysOf(single), expected, c.name);
    // The single-thread result was compared with the definition within a tolerance, but here the
    // distance sums must be equal to the last bit. Floating-point sums depend on the order of
    // addition, so neither the split of the work nor the order of merging may depend on the thread
    // count.
    for (const int threads : {2, 5}) {
      options.threads = threads;
      const Transiograms several = estimatePoints(points.view(), options);
      const PairCountArrays a = arraysOf(several);
      const PairCountArrays b = arraysOf(single);
      EXPECT_EQ(a.pairs, b.pairs) << c.name << ", " << threads << " threads";
      EXPECT_EQ(a.distanceSums, b.distanceSums) << c.name << ", " << threads << " threads";
    }
    EXPECT_EQ(single.distanceUnit(), DistanceUnit::mapUnits) << c.name;
    EXPECT_EQ(single.lagWidth(), c.width) << c.name;
  }
}

TEST(PointEstimation, ChunksOfManyColumnsGiveTheSameCountsAsThePlainLoop) {
  // Enough points for several chunks of the columns, each thread taking some.
  const RandomPoints points = makePoints(7, 2, 3 * static_cast<int>(kPointChunkSize), 120.0, 0,
                                         3, 0);
  PointCountJob job;
  job.dimensions = 2;
  job.classCount = 3;
  job.lagWidth = 1.0;
  job.lagCount = 3;
  job.directions = {Direction{}, Direction{45, 45}};
  for (size_t point = 0; point < points.codes.size(); ++point) {
    const int32_t code = points.codes[point];
    // Codes run to 4 and a tenth become no data, so about 0.9 * 3/4 of the points stay, roughly
    // twice kPointChunkSize.
    if (code < 1 || code > 3) continue;
    job.codes.push_back(code);
    job.coordinates.push_back(points.coordinates[2 * point]);
    job.coordinates.push_back(points.coordinates[2 * point + 1]);
  }
  job.threadCount = 4;
  testing::expectSameCounts(countPointPairs(job), countPointPairsPlainly(job), "chunked");
}

TEST(PointEstimation, ChunksEndingWithinLongColumnsGiveTheSameCountsAsThePlainLoop) {
  // Few columns of many points each: chunks begin and end inside them.
  const RandomPoints points = makePoints(8, 2, static_cast<int>(kPointChunkSize) + 300, 12.0, 0,
                                         2, 0);
  PointCountJob job;
  job.dimensions = 2;
  job.classCount = 2;
  job.lagWidth = 1.0;
  job.lagCount = 8;
  job.directions = {Direction{}, Direction{30, 60}};
  for (size_t point = 0; point < points.codes.size(); ++point) {
    const int32_t code = points.codes[point];
    if (code < 1 || code > 2) continue;
    // Codes and coordinates are added together and only for points kept, so the two coordinates of
    // the job's point k stay at 2k and 2k + 1.
    job.codes.push_back(code);
    job.coordinates.push_back(points.coordinates[2 * point]);
    job.coordinates.push_back(points.coordinates[2 * point + 1]);
  }
  job.threadCount = 3;
  testing::expectSameCounts(countPointPairs(job), countPointPairsPlainly(job), "long columns");
}

TEST(PointEstimation, ClustersFarApartGiveTheSameCountsAsThePlainLoop) {
  // Tight clusters a million units apart: columns spread over far more places than points.
  struct Case {
    int32_t dimensions;
    std::vector<Direction> directions;
  };
  const Case cases[] = {
      {2, {Direction{}, Direction{60, 30}}},
      {3, {Direction{}, verticalDirection(30), coneDirection(45, 10, 40)}},
  };
  for (const Case& c : cases) {
    std::mt19937 random(99 + static_cast<uint32_t>(c.dimensions));
    std::uniform_real_distribution<double> position(0.0, 6.0);
    PointCountJob job;
    job.dimensions = c.dimensions;
    job.classCount = 3;
    job.lagWidth = 0.75;
    job.lagCount = 6;
    job.directions = c.directions;
    for (int point = 0; point < 450; ++point) {
      // Points go to the centres 0, 1e6 and 2e6 in turn, 150 to each. The reach of 6 lags of 0.75
      // is about 4.5, so only pairs within a cluster can count.
      const double centre = 1e6 * (point % 3);
      for (int32_t axis = 0; axis < c.dimensions; ++axis) {
        job.coordinates.push_back((axis == 0 ? centre : -centre) + position(random));
      }
      job.codes.push_back(1 + static_cast<int32_t>(random() % 3));
    }
    job.threadCount = 2;
    testing::expectSameCounts(countPointPairs(job), countPointPairsPlainly(job),
                              std::to_string(c.dimensions) + "-D clusters");
  }
}

TEST(PointEstimation, CountsClassesAndValidPointsAsGridsDo) {
  // Five points one unit apart on a line. Code 7 is a valid point outside both classes, which
  // makes three valid points but only one in each class; the points of class 1 and 2 are 2 apart
  // and meet at lag 2, once each way.
  const std::vector<double> coordinates{0, 0, 1, 0, 2, 0, 3, 0, 4, 0};
  const std::vector<int32_t> codes{1, 0, 2, 7, -9999};
  PointEstimateOptions options;
  options.width = 1;
  options.maxLag = 4;
  options.classCount = 2;
  const Transiograms result = estimatePoints({2, coordinates, codes, {}}, options);
  EXPECT_EQ(result.validCells(), 3);
  EXPECT_EQ(result.classCells(1), 1);
  EXPECT_EQ(result.classCells(2), 1);
  EXPECT_EQ(result.pairs(1, 2, 2), 1);
  EXPECT_EQ(result.pairs(2, 1, 2), 1);
  EXPECT_EQ(result.fromPairs(1, 1), 0);
  EXPECT_DOUBLE_EQ(result.meanDistance(2), 2.0);
  EXPECT_EQ(result.width(), 1);
  EXPECT_DOUBLE_EQ(result.lagCentreDistance(2), 2.0);
}

TEST(PointEstimation, RealWidthsCentreLagsMidway) {
  const std::vector<double> coordinates{0, 0, 0.25, 0};
  const std::vector<int32_t> codes{1, 1};
  PointEstimateOptions options;
  options.width = 0.1;
  options.maxLag = 4;
  options.classCount = 1;
  const Transiograms result = estimatePoints({2, coordinates, codes, {}}, options);
  // A width that is not whole reads as 0 here, and lag 3 is centred at (3 - 0.5) * 0.1 = 0.25,
  // whereas the whole width 1 of the test above centres lag 2 at 2.0. The distance 0.25 gives
  // floor(2.5 + 0.99) = 3, and two points of one class count twice.
  EXPECT_EQ(result.width(), 0);
  EXPECT_DOUBLE_EQ(result.lagCentreDistance(3), 0.25);
  EXPECT_EQ(result.pairs(1, 1, 3), 2);
}

TEST(PointEstimation, RefusesBadInput) {
  const std::vector<double> coordinates{0, 0, 1, 0};
  const std::vector<double> notANumber{0, 0, std::nan(""), 0};
  const std::vector<int32_t> codes{1, 2};
  const std::vector<int32_t> negative{1, -3};
  const std::vector<int64_t> holes{1, 2};
  PointEstimateOptions good;
  good.width = 1;
  good.maxLag = 2;
  good.classCount = 2;
  struct Case {
    std::string name;
    PointSet points;
    PointEstimateOptions options;
  };
  std::vector<Case> cases;
  // Starts from the good options for each case, so a change made for one case does not reach the
  // next. The change runs outside EXPECT_THROW, so the refusal has to come from estimatePoints and
  // not from building a direction.
  auto with = [&](std::string name, PointSet points, auto change) {
    PointEstimateOptions options = good;
    change(options);
    cases.push_back({std::move(name), points, options});
  };
  const PointSet plain{2, coordinates, codes, {}};
  // Six zeros are two complete points in 3-D, so the cases using them are at odds only in their
  // directions.
  const std::vector<double> origins(6, 0.0);
  with("four dimensions", PointSet{4, coordinates, codes, {}}, [](auto&) {});
  with("odd coordinates", PointSet{3, coordinates, codes, {}}, [](auto&) {});
  with("zero width", plain, [](auto& o) { o.width = 0; });
  with("NaN width", plain, [](auto& o) { o.width = std::nan(""); });
  with("no lag", plain, [](auto& o) { o.maxLag = 0; });
  with("no class", plain, [](auto& o) { o.classCount = 0; });
  with("within without holes", plain, [](auto& o) { o.holePairs = HolePairs::within; });
  with("cone in 2-D", plain, [](auto& o) { o.directions = {coneDirection(0, 0, 10)}; });
  with("sector in 3-D", PointSet{3, origins, codes, {}},
       [](auto& o) { o.directions = {Direction{0, 10}}; });
  with("dip out of range", PointSet{3, origins, codes, {}},
       [](auto& o) { o.directions = {coneDirection(0, 91, 10)}; });
  with("NaN coordinate", PointSet{2, notANumber, codes, {}}, [](auto&) {});
  with("negative code", PointSet{2, coordinates, negative, {}}, [](auto&) {});
  with("holes of another length", PointSet{2, coordinates, codes, std::span(holes).first(1)},
       [](auto&) {});
  for (const Case& c : cases) {
    EXPECT_THROW(estimatePoints(c.points, c.options), Error) << c.name;
  }
}

}  // namespace
}  // namespace vesculan
