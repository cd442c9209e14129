/*
 * Checks that one call of membersBothWays gives the same sector bits as two calls of
 * membersEastNorth, for an offset and for its opposite. Each sector set is tried with offsets
 * close to its edges, with random ones and with small whole-number ones.
 */
#include "estimate/direction_sectors.hpp"

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vesculan {
namespace {

struct SectorSet {
  std::string name;
  std::vector<Direction> directions;
};

// Each direction is an azimuth and a tolerance in degrees, and its sector reaches that far to
// either side: {90, 45} spans 45 to 135, and {350, 20} runs from 330 across north to 10.
std::vector<SectorSet> sectorSets() {
  return {
      {"four of 45 degrees", {Direction{}, {0, 22.5}, {45, 22.5}, {90, 22.5}, {135, 22.5}}},
      {"quarters on octant edges", {{0, 45}, {90, 45}, {180, 45}, {270, 45}}},
      {"eighths", {{22.5, 22.5}, {67.5, 22.5}, {112.5, 22.5}}},
      {"half circles", {{0, 90}, {90, 90}, {33.3, 90}}},
      {"wrapping", {{350, 20}, {5, 10}, {359.9, 0.2}}},
      {"beside an octant edge", {{45.0000001, 10}, {89.99999995, 0.5}, {200, 25.0000001}}},
      {"hair thin", {{30, 1e-8}, {120, 1e-12}}},
  };
}

// Offsets near every edge of the set, on it, at a hair on either side, and a bit away.
std::vector<std::array<double, 2>> offsetsNearEdges(const std::vector<Direction>& directions,
                                                     std::mt19937& random) {
  std::vector<std::array<double, 2>> offsets;
  std::uniform_real_distribution<double> length(0.01, 50.0);
  for (const Direction& direction : directions) {
    for (const double edge : {direction.azimuth - direction.tolerance,
                              direction.azimuth + direction.tolerance}) {
      // Nudges are in degrees. At an edge of 135 the 1e-14 is less than half the spacing of
      // doubles, so it gives the edge itself again.
      for (const double nudge : {0.0, 1e-14, -1e-14, 1e-10, -1e-10, 1e-8, -1e-8, 1e-6, -1e-6}) {
        const double radians = (edge + nudge) * std::numbers::pi / 180.0;
        const double r = length(random);
        // Azimuths run clockwise from north, so east takes the sine and north the cosine. An edge
        // such as 370 or -22.5 needs no wrapping, as both functions are periodic.
        offsets.push_back({r * std::sin(radians), r * std::cos(radians)});
      }
    }
  }
  return offsets;
}

TEST(DirectionSectors, DecidesBothWaysAsEachOffsetAlone) {
  std::mt19937 random(424242);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0);
  for (const SectorSet& set : sectorSets()) {
    const DirectionSectors sectors(set.directions);
    std::vector<std::array<double, 2>> offsets = offsetsNearEdges(set.directions, random);
    for (int at = 0; at < 2000; ++at) offsets.push_back({coordinate(random), coordinate(random)});
    for (int east = -6; east <= 6; ++east) {
      for (int north = -6; north <= 6; ++north) {
        // The offset (0, 0) is left out because it has no direction.
        if (east != 0 || north != 0) offsets.push_back({double(east), double(north)});
      }
    }
    for (const auto& [east, north] : offsets) {
      uint64_t forward = 0;
      uint64_t backward = 0;
      sectors.membersBothWays(east, north, forward, backward);
      EXPECT_EQ(forward, sectors.membersEastNorth(east, north))
          << set.name << ": (" << east << ", " << north << ")";
      EXPECT_EQ(backward, sectors.membersEastNorth(-east, -north))
          << set.name << ": opposite of (" << east << ", " << north << ")";
    }
  }
}

}  // namespace
}  // namespace vesculan
