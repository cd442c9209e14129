/*
 * Decides which of a list of directions an offset between two points falls in. The list should
 * first pass through checkedSpatialDirections, since the constructor takes the angles as they
 * come. The constructor turns each direction into a Shape of the same index, and contains compares
 * an offset's angle with that shape's limit in degrees. members and membersBothWays gather such
 * answers as bits, leaving 2-D offsets to DirectionSectors.
 */
#include "estimate/offset_directions.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "model/failure_report.hpp"

namespace vesculan {
namespace {

// Pairs exactly on a cone's edge, as lattice offsets at round angles are, stay in.
constexpr double kEdgeSlackDegrees = 1e-9;

double radians(double degrees) noexcept { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) noexcept { return radians * 180.0 / std::numbers::pi; }

[[noreturn]] void refuseDirection(const std::string& detail) {
  throw makeError(Failure::argumentOutOfRange, detail);
}

// Folds an azimuth into 0 up to but not including 360: 450 becomes 90 and -90 becomes 270. A tiny
// negative such as -1e-20 rounds to exactly 360 when 360 is added, which the last test turns into
// 0.
double normalisedAzimuth(double azimuth) {
  if (!std::isfinite(azimuth)) refuseDirection("a direction's azimuth must be a number");
  double normalised = std::fmod(azimuth, 360.0);
  if (normalised < 0) normalised += 360.0;
  if (normalised >= 360.0) normalised = 0.0;
  return normalised;
}

void checkTolerance(double tolerance) {
  if (tolerance == 180) return;
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(tolerance > 0 && tolerance <= 90)) {
    refuseDirection("a direction's tolerance of " + std::to_string(tolerance) +
                    " degrees: it must be above 0 and at most 90, or 180 for every direction");
  }
}

}  // namespace

std::vector<Direction> checkedSpatialDirections(std::span<const Direction> directions,
                                                int32_t dimensions) {
  std::vector<Direction> checked;
  for (const Direction& direction : directions) {
    checkTolerance(direction.tolerance);
    Direction normalised = direction;
    normalised.azimuth = normalisedAzimuth(direction.azimuth);
    switch (direction.kind) {
      case DirectionKind::sector:
        // A sector of tolerance 180 depends on no angle, so 3-D input may use it as its whole
        // circle.
        if (dimensions == 3 && direction.tolerance != 180) {
          refuseDirection("a sector of azimuths applies to 2-D input: 3-D input takes cones "
                          "(azimuth, dip), vertical and horizontal");
        }
        normalised.dip = 0;
        break;
      case DirectionKind::cone:
        if (!(direction.dip >= -90 && direction.dip <= 90)) {
          refuseDirection("a cone's dip of " + std::to_string(direction.dip) +
                          " degrees: it must be -90 (up) to 90 (down)");
        }
        // A cone shares the 3-D check below but keeps its own dip and azimuth.
        [[fallthrough]];
      case DirectionKind::vertical:
      case DirectionKind::horizontal:
        if (dimensions != 3) {
          refuseDirection("cones, vertical and horizontal apply to 3-D input only");
        }
        if (direction.kind == DirectionKind::vertical) {
          normalised.azimuth = 0;
          normalised.dip = 90;
        }
        if (direction.kind == DirectionKind::horizontal) normalised.dip = 0;
        break;
      default:
        refuseDirection("an unknown kind of direction");
    }
    checked.push_back(normalised);
  }
  if (checked.empty()) checked.push_back(Direction{});
  return checked;
}

OffsetDirections::OffsetDirections(std::span<const Direction> directions, int32_t dimensions)
    : sectors_(directions), dimensions_(dimensions) {
  for (const Direction& direction : directions) {
    Shape shape;
    shape.kind = direction.kind;
    shape.whole = direction.tolerance >= 180;
    shape.limit = direction.tolerance + kEdgeSlackDegrees;
    const double azimuth = radians(direction.azimuth);
    const double dip = radians(direction.dip);
    shape.axis[0] = std::sin(azimuth) * std::cos(dip);
    shape.axis[1] = std::cos(azimuth) * std::cos(dip);
    // Dip is positive downwards, so dip 90 gives up = -1, while azimuth 90 with dip 0 points due
    // east, (1, 0, 0).
    shape.axis[2] = -std::sin(dip);
    shapes_.push_back(shape);
  }
}

bool OffsetDirections::contains(int32_t direction, double east, double north, double up,
                                double distance) const noexcept {
  const Shape& shape = shapes_[static_cast<size_t>(direction)];
  if (shape.whole) return true;
  switch (shape.kind) {
    case DirectionKind::sector:
      return sectors_.containsEastNorth(direction, east, north);
    case DirectionKind::horizontal: {
      // The sign of up is dropped, so an offset and its opposite get the same answer; 10 east and
      // 1 up rises about 5.7 degrees.
      const double elevation = degrees(std::asin(std::min(1.0, std::fabs(up) / distance)));
      return elevation <= shape.limit;
    }
    default: {
      // Vertical is tested here too, its axis pointing straight down, so a straight upward offset
      // is 180 degrees away and falls outside unless the direction is whole.
      const double dot = east * shape.axis[0] + north * shape.axis[1] + up * shape.axis[2];
      // Rounding can push the ratio just past 1, where acos gives NaN and an offset right on the
      // axis would be lost.
      const double cosine = std::clamp(dot / distance, -1.0, 1.0);
      return degrees(std::acos(cosine)) <= shape.limit;
    }
  }
}

uint64_t OffsetDirections::members(double east, double north, double up,
                                   double distance) const noexcept {
  if (dimensions_ == 2) return sectors_.membersEastNorth(east, north);
  uint64_t found = 0;
  // The mask has 64 bits and a wider shift is undefined, so later directions are left out. An
  // offset held by directions 0 and 2 gives 5.
  for (int32_t direction = 0; direction < directionCount() && direction < 64; ++direction) {
    if (contains(direction, east, north, up, distance)) found |= uint64_t{1} << direction;
  }
  return found;
}

void OffsetDirections::membersBothWays(double east, double north, double up, double distance,
                                       uint64_t& forward, uint64_t& backward) const noexcept {
  if (dimensions_ == 2) {
    sectors_.membersBothWays(east, north, forward, backward);
    return;
  }
  forward = members(east, north, up, distance);
  backward = members(-east, -north, -up, distance);
}

bool OffsetDirections::allWhole() const noexcept {
  return std::all_of(shapes_.begin(), shapes_.end(),
                     [](const Shape& shape) { return shape.whole; });
}

}  // namespace vesculan
