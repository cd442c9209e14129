/*
 * Sorts offsets into angular sectors without letting rounding decide on the borders that matter.
 * The constructor turns each direction into a start and an end edge; a query then finds the
 * offset's octant by plain comparisons and asks, for both edges, whether the offset is at or past
 * them. Queries for one direction go from the octant straight to the azimuth. The bit-mask queries
 * first try the octant order or the side of an edge's line, and compute the azimuth only for
 * offsets too close to an edge to tell.
 */
#include "estimate/direction_sectors.hpp"

#include <cmath>
#include <numbers>

namespace vesculan {
namespace {

// The computed azimuth is within about 1e-13 degrees of the true one. An edge farther than
// this from a multiple of 45 degrees is never crossed by that error at an octant's border,
// and an offset farther than kSideMargin (relative, about 6e-8 degrees) from the edge's line
// lies on the side its azimuth says.
constexpr double kOctantMargin = 1e-6;
constexpr double kSideMargin = 1e-9;

}  // namespace

int32_t azimuthOctant(int64_t dc, int64_t dr) noexcept {
  // For dr = 0 the negation gives -0.0, which still compares equal to 0, so due east stays in
  // octant 2.
  return eastNorthOctant(static_cast<double>(dc), -static_cast<double>(dr));
}

// An axis or diagonal belongs to the octant that begins on it: (0, 1) gives 0, (1, 1) gives 1, (1,
// 0) gives 2, (0, -1) gives 4. The edges kept as octants rely on this.
int32_t eastNorthOctant(double east, double north) noexcept {
  if (east >= 0 && north > 0) return east < north ? 0 : 1;
  if (east > 0 && north <= 0) return -north < east ? 2 : 3;
  if (east <= 0 && north < 0) return -east < -north ? 4 : 5;
  return north < -east ? 6 : 7;  // east < 0, north >= 0
}

double azimuthDegrees(int64_t dc, int64_t dr) noexcept {
  return eastNorthAzimuth(static_cast<double>(dc), static_cast<double>(-dr));
}

// East comes first in atan2, so the angle grows clockwise from north; due west gives -90 and
// becomes 270.
double eastNorthAzimuth(double east, double north) noexcept {
  double degrees = std::atan2(east, north) * 180.0 / std::numbers::pi;
  if (degrees < 0.0) degrees += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which must read as 0 to keep the
  // range half-open.
  if (degrees >= 360.0) degrees -= 360.0;
  return degrees;
}

DirectionSectors::Edge DirectionSectors::makeEdge(double degrees) noexcept {
  Edge edge;
  edge.degrees = degrees;
  // A sector ending at exactly 360 gets octant 8, which no offset reaches, so every offset counts
  // as before that end.
  if (std::fmod(degrees, 45.0) == 0.0) edge.octant = static_cast<int32_t>(degrees / 45.0);
  edge.within = static_cast<int32_t>(std::floor(degrees / 45.0));
  const double radians = degrees * std::numbers::pi / 180.0;
  edge.east = std::sin(radians);
  edge.north = std::cos(radians);
  const double fromOctantEdge = std::fmod(degrees, 45.0);
  edge.nearOctantEdge = fromOctantEdge < kOctantMargin || 45.0 - fromOctantEdge < kOctantMargin;
  return edge;
}

DirectionSectors::DirectionSectors(std::span<const Direction> directions) {
  for (const Direction& direction : directions) {
    Sector sector;
    if (direction.tolerance >= 180.0) {
      sector.wholeCircle = true;
    } else {
      // fmod keeps the sign of its dividend: azimuth 0 with tolerance 22.5 starts at -22.5, taken
      // to 337.5. The end, 382.5, then wraps to 22.5.
      double start = std::fmod(direction.azimuth - direction.tolerance, 360.0);
      if (start < 0.0) start += 360.0;
      if (start >= 360.0) start -= 360.0;
      double end = start + 2.0 * direction.tolerance;
      sector.wraps = end > 360.0;
      if (sector.wraps) end -= 360.0;
      sector.start = makeEdge(start);
      sector.end = makeEdge(end);
    }
    // Directions beyond the first 64 get no bit and no edge lines; contains and containsEastNorth
    // still answer for them from sectors_.
    const uint64_t bit = sectors_.size() < 64 ? uint64_t{1} << sectors_.size() : 0;
    if (sector.wholeCircle) {
      wholeCircles_ |= bit;
    } else if (bit != 0) {
      edgeLines_.push_back(
          {sector.start.east, sector.start.north, sector.end.east, sector.end.north, bit});
    }
    sectors_.push_back(sector);
  }
}

bool DirectionSectors::atOrPast(const Edge& edge, int32_t octant, double azimuth) noexcept {
  return edge.octant >= 0 ? octant >= edge.octant : azimuth >= edge.degrees;
}

bool DirectionSectors::contains(int32_t direction, int64_t dc, int64_t dr) const noexcept {
  return containsEastNorth(direction, static_cast<double>(dc), -static_cast<double>(dr));
}

bool DirectionSectors::containsEastNorth(int32_t direction, double east,
                                         double north) const noexcept {
  const Sector& sector = sectors_[static_cast<size_t>(direction)];
  if (sector.wholeCircle) return true;
  const int32_t octant = eastNorthOctant(east, north);
  // With both edges on octant borders the azimuth is never read, so atan2 is skipped and 0.0
  // merely fills the argument.
  const bool exactOnly = sector.start.octant >= 0 && sector.end.octant >= 0;
  const double azimuth = exactOnly ? 0.0 : eastNorthAzimuth(east, north);
  const bool afterStart = atOrPast(sector.start, octant, azimuth);
  const bool beforeEnd = !atOrPast(sector.end, octant, azimuth);
  // A wrapping sector is the union of two arcs: for 337.5 to 22.5, azimuth 350 passes by the
  // start, 10 by the end, and 180 by neither.
  return sector.wraps ? afterStart || beforeEnd : afterStart && beforeEnd;
}

bool DirectionSectors::atOrPastOf(const Edge& edge, int32_t octant, double east, double north,
                                  double& azimuth) noexcept {
  if (edge.octant >= 0) return octant >= edge.octant;
  // Close to an octant border the computed azimuth may round to the other side of it, so the
  // shortcuts could contradict containsEastNorth; such an edge goes straight to the azimuth.
  if (!edge.nearOctantEdge) {
    if (octant != edge.within) return octant > edge.within;
    // Above 0: clockwise of the edge, at a larger azimuth.
    const double side = east * edge.north - north * edge.east;
    // The sign is conclusive because offset and edge share an octant here, less than 45 degrees
    // apart. The margin scales with the offset because side does too.
    if (std::fabs(side) > kSideMargin * (std::fabs(east) + std::fabs(north))) return side > 0;
  }
  if (azimuth < 0.0) azimuth = eastNorthAzimuth(east, north);
  return azimuth >= edge.degrees;
}

uint64_t DirectionSectors::membersEastNorth(double east, double north) const noexcept {
  const int32_t octant = eastNorthOctant(east, north);
  double azimuth = -1.0;  // computed once, when an edge needs it
  uint64_t members = 0;
  for (size_t direction = 0; direction < sectors_.size(); ++direction) {
    const Sector& sector = sectors_[direction];
    bool inside = sector.wholeCircle;
    if (!inside) {
      const bool afterStart = atOrPastOf(sector.start, octant, east, north, azimuth);
      const bool beforeEnd = !atOrPastOf(sector.end, octant, east, north, azimuth);
      inside = sector.wraps ? afterStart || beforeEnd : afterStart && beforeEnd;
    }
    if (inside) members |= uint64_t{1} << direction;
  }
  return members;
}

void DirectionSectors::membersBothWays(double east, double north, uint64_t& forward,
                                       uint64_t& backward) const noexcept {
  // A sector is at most half the circle wide: an offset clockwise of its start and
  // anticlockwise of its end lies in it, the opposite offset when it is the other way round.
  const double margin = kSideMargin * (std::fabs(east) + std::fabs(north));
  // Wraps need no case of their own: for the sector 337.5 to 22.5, due north gives fromStart 0.38
  // and fromEnd -0.38, so it is ahead; due south flips both signs and is behind.
  uint64_t ahead = wholeCircles_;
  uint64_t behind = wholeCircles_;
  bool unsure = false;
  for (const EdgeLines& lines : edgeLines_) {
    const double fromStart = east * lines.startNorth - north * lines.startEast;
    const double fromEnd = east * lines.endNorth - north * lines.endEast;
    unsure |= (std::fabs(fromStart) <= margin) | (std::fabs(fromEnd) <= margin);
    ahead |= (fromStart > 0) & (fromEnd < 0) ? lines.bit : 0;
    behind |= (fromStart < 0) & (fromEnd > 0) ? lines.bit : 0;
  }
  // One doubtful edge sends both masks through the slower route, for all directions.
  if (unsure) {
    forward = membersEastNorth(east, north);
    backward = membersEastNorth(-east, -north);
    return;
  }
  forward = ahead;
  backward = behind;
}

// Also true for an empty list, which makes a job without directions count as omnidirectional.
bool DirectionSectors::allWholeCircles() const noexcept {
  for (const Sector& sector : sectors_) {
    if (!sector.wholeCircle) return false;
  }
  return true;
}

}  // namespace vesculan
