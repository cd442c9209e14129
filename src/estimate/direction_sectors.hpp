#pragma once
// Which directions an offset between two cells belongs to.
//
// The azimuth of offset (dc, dr) (column and row differences, rows counting downward from
// the first, northern row) runs clockwise from north in degrees, in [0, 360): east (dc > 0,
// dr = 0) is 90, south (dr > 0) is 180. Direction (phi, tau) holds the azimuths of the
// half-open sector [phi - tau, phi + tau) modulo 360; tau = 180 is the whole circle. A sector
// edge on a multiple of 45 degrees is decided exactly from (dc, dr) with integer comparisons,
// every other edge against atan2(dc, -dr) in double precision: so sectors that meet on a
// multiple of 45 degrees tile the circle without gap or overlap.

#include <cstdint>
#include <span>
#include <vector>

#include "vesculan/transiograms.hpp"

namespace vesculan {

class DirectionSectors {
 public:
  explicit DirectionSectors(std::span<const Direction> directions);

  int32_t directionCount() const noexcept { return static_cast<int32_t>(sectors_.size()); }
  // Whether offset (dc, dr), not (0, 0), lies in the direction's sector.
  bool contains(int32_t direction, int64_t dc, int64_t dr) const noexcept;
  // The same for a real offset east and north (not both 0), as between scattered points.
  bool containsEastNorth(int32_t direction, double east, double north) const noexcept;
  // Bit d set for each direction d (of the first 64) that holds the offset.
  uint64_t membersEastNorth(double east, double north) const noexcept;
  // membersEastNorth of the offset (forward) and of its opposite (backward), at once: away
  // from every edge's line the sides of the edges decide both; near one, the azimuth does.
  void membersBothWays(double east, double north, uint64_t& forward,
                       uint64_t& backward) const noexcept;
  // Every direction holds every offset (all of them are whole circles).
  bool allWholeCircles() const noexcept;

 private:
  // An edge on a multiple of 45 degrees is kept as that multiple (octant 0..8).
  struct Edge {
    double degrees = 0;
    int32_t octant = -1;  // -1: not on a multiple of 45 degrees
    // Another edge: the octant it lies in, its unit vector (east, north), and whether it
    // lies so close to a multiple of 45 degrees that only the azimuth decides near it.
    int32_t within = 0;
    double east = 0;
    double north = 0;
    bool nearOctantEdge = false;
  };
  struct Sector {
    bool wholeCircle = false;
    Edge start;
    Edge end;        // start + 2 tau, taken below 360 when the sector wraps
    bool wraps = false;
  };

  static Edge makeEdge(double degrees) noexcept;
  static bool atOrPast(const Edge& edge, int32_t octant, double azimuth) noexcept;
  // The same decision, the azimuth computed (into azimuth, when below 0) only for offsets
  // within a hair of the edge: elsewhere the octant or the side of the edge's line decides.
  static bool atOrPastOf(const Edge& edge, int32_t octant, double east, double north,
                         double& azimuth) noexcept;

  // A sector that is not the whole circle, as membersBothWays takes it.
  struct EdgeLines {
    double startEast, startNorth, endEast, endNorth;
    uint64_t bit;
  };

  std::vector<Sector> sectors_;
  std::vector<EdgeLines> edgeLines_;  // the sectors of the first 64 directions but whole ones
  uint64_t wholeCircles_ = 0;         // bit d set for a whole circle among the first 64
};

// The octant 0..7 of offset (dc, dr) (not (0, 0)): its azimuth lies in [45 o, 45 (o + 1)).
int32_t azimuthOctant(int64_t dc, int64_t dr) noexcept;
// The azimuth of offset (dc, dr) in degrees, in [0, 360).
double azimuthDegrees(int64_t dc, int64_t dr) noexcept;
// The same for a real offset east and north (not both 0).
int32_t eastNorthOctant(double east, double north) noexcept;
double eastNorthAzimuth(double east, double north) noexcept;

}  // namespace vesculan
